#pragma once
// Private: the one ray-cast filter of the layer, used by queries and by the wheels.

#include <btBulletDynamicsCommon.h>

#include <cstdint>

#include "core/physics/PhysicsTypes.h"
#include "core/physics/internal/World.h"
#include "core/scene/SceneObject.h"

namespace cs {

/// The collider of a link that a contact or ray reported with the given child index.
[[nodiscard]] inline Collider* colliderOf(const CollisionLink* link, int childIndex) {
    if (!link) return nullptr;
    if (link->kind != CollisionLink::Kind::Body) return link->collider;
    const auto& children = link->body->children;
    if (children.empty()) return nullptr;
    if (childIndex < 0 || childIndex >= static_cast<int>(children.size())) return children.front()->owner;
    return children[static_cast<size_t>(childIndex)]->owner;
}

/// Closest hit along a ray, filtered by layer mask (per collider, also inside a body's compound),
/// triggers and one body to ignore (a wheel's own car).
struct RayQuery : btCollisionWorld::RayResultCallback {
    RayQuery(const btVector3& from_, const btVector3& to_, std::uint32_t mask_, bool hitTriggers_, const BodyState* ignore_)
        : from(from_), to(to_), mask(mask_), hitTriggers(hitTriggers_), ignore(ignore_) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const CollisionLink* l = linkOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!l) return false;
        if (ignore && l->body == ignore) return false;
        if (l->trigger && !hitTriggers) return false;
        return (l->queryLayers & mask) != 0;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const CollisionLink* l = linkOf(r.m_collisionObject);
        Collider* c = colliderOf(l, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
        if (!c || (layerBit(c->object().layer()) & mask) == 0) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        collider = c;
        normal = normalInWorldSpace ? r.m_hitNormalLocal : m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        const btScalar len = normal.length();
        normal = len > btScalar(1e-12) ? normal / len : btVector3(0, 1, 0);
        point.setInterpolate3(from, to, r.m_hitFraction);
        return r.m_hitFraction;
    }

    btVector3 from, to;
    std::uint32_t mask;
    bool hitTriggers;
    const BodyState* ignore;
    btVector3 normal{0, 0, 0}, point{0, 0, 0};
    Collider* collider = nullptr;
};

/// Runs the query through the broadphase. Boxes and spheres (alone or in a compound) are hit
/// analytically: Bullet's iterative convex ray cast loses centimetres on a box hundreds of metres
/// wide (a ground plate) and can miss it altogether from 30 cm above. Other shapes use Bullet's test.
void castRay(btCollisionWorld& world, RayQuery& query);

/// What castRay gives, for a ray that is cast again every sub-step from nearly the same place (a
/// wheel's): the static colliders are tested from what `region` keeps of them, gathered again when
/// the ray's box leaves the region, the mask differs or `staticRevision` says the static colliders
/// changed; the moving objects are tested from their boxes in `movers` (for this sub-step). The
/// same shapes get the same tests, so the hit is the one castRay finds. A region is gathered for
/// the ray's box and that box moved by `ahead` (where the ray is expected to go), grown by `margin`.
void castRayNear(btCollisionWorld& world, RayQuery& query, WheelRegion& region, std::uint64_t staticRevision,
                 const btVector3& ahead, btScalar margin, const std::vector<MoverBox>& movers);

}  // namespace cs
