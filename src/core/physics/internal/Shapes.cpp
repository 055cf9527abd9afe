/*
 * Turns a collider's description and scale into a Bullet shape, and measures the volume of a shape
 * once built. buildShape empties both outputs first, so a refusal leaves a null shape and empty
 * storage. Boxes, spheres and capsules are grown to a minimum size instead of being refused; hulls
 * and triangle meshes are checked and can fail with a logged reason. Only a triangle mesh fills
 * the storage, because Bullet reads its vertices and indices from there for as long as the shape
 * exists.
 */
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/foundation/Log.h"
#include "core/physics/internal/Convert.h"
#include "core/physics/internal/World.h"
#include "core/scene/SceneObject.h"

namespace cs {

namespace {

// Applied to half extents and radii, so the thinnest box is 2 mm thick.
constexpr float kMinExtent = 0.001f;  // m: smaller shapes are grown to this
constexpr float kHullMargin = 0.01f;  // m: Bullet puts a hull's margin outside the points

// Drops the signs: a scale of (-2, 1, 1) builds the same shape as (2, 1, 1).
Vec3 absScale(const Vec3& s) { return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}; }

// Returns false in every case, so a caller can log and leave in one statement.
bool meshFail(const SceneObject& object, const std::string& why) {
    Log::error("physics", "MeshCollider " + object.path() + ": " + why + "; the collider is left out");
    return false;
}

}  // namespace

bool buildShape(const ShapeDesc& desc, const Vec3& scaleIn, bool forDynamicBody, const SceneObject& object,
                std::unique_ptr<btCollisionShape>& shape, ShapeStorage& storage) {
    const Vec3 scale = absScale(scaleIn);
    // The old shape goes before the storage it may point into. This frees it, so no Bullet object
    // may still be using it.
    shape.reset();
    storage = ShapeStorage{};
    switch (desc.kind) {
        case ShapeDesc::Kind::Box: {
            const Vec3 half{std::max(std::fabs(desc.size.x) * scale.x * 0.5f, kMinExtent),
                            std::max(std::fabs(desc.size.y) * scale.y * 0.5f, kMinExtent),
                            std::max(std::fabs(desc.size.z) * scale.z * 0.5f, kMinExtent)};
            auto box = std::make_unique<btBoxShape>(phys::bt(half));
            // The box keeps its size with its margin inside; thin boxes need a thinner margin.
            const float smallest = std::min({half.x, half.y, half.z});
            // A half extent of 0.05 gives a margin of 0.025; from 0.08 upwards the cap of 0.04
            // applies.
            box->setMargin(std::min(btScalar(0.04), btScalar(smallest * 0.5f)));
            shape = std::move(box);
            return true;
        }
        case ShapeDesc::Kind::Sphere: {
            // A sphere cannot become an ellipsoid, so the largest axis wins: radius 0.5 at scale
            // (1, 2, 3) gives 1.5.
            const float s = std::max({scale.x, scale.y, scale.z});
            shape = std::make_unique<btSphereShape>(std::max(std::fabs(desc.radius) * s, kMinExtent));
            return true;
        }
        case ShapeDesc::Kind::Capsule: {
            const int axis = std::clamp(desc.axis, 0, 2);
            const float along = scale[axis];
            // The two axes other than the capsule's own; for axis 1 these are 2 and 0.
            const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
            const float r = std::max(std::fabs(desc.radius) * across, kMinExtent);
            // Bullet wants the length between the cap centres, not the full height: height 2 with
            // radius 0.5 gives 1. A height below two radii gives 0, which leaves a sphere.
            const float cylinder = std::max(std::fabs(desc.height) * along - 2.0f * r, 0.0f);
            if (axis == 0) shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
            else if (axis == 2) shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
            else shape = std::make_unique<btCapsuleShape>(r, cylinder);
            return true;
        }
        case ShapeDesc::Kind::ConvexHull:
        case ShapeDesc::Kind::TriangleMesh: {
            const std::vector<Vec3>* vertices = desc.vertices;
            if (!vertices || vertices->empty()) return meshFail(object, "vertices is empty");
            for (const Vec3& v : *vertices)
                if (!v.isFinite()) return meshFail(object, "vertices holds a number that is not finite");
            bool hull = desc.kind == ShapeDesc::Kind::ConvexHull;
            // From here the mesh is treated as a hull, so its triangles are never read and bad
            // ones do not make it fail.
            if (!hull && forDynamicBody) {
                Log::warning("physics", "MeshCollider " + object.path() +
                                            ": a triangle mesh cannot move with a dynamic body; using its convex hull (set convex)");
                hull = true;
            }
            if (hull) {
                auto h = std::make_unique<btConvexHullShape>();
                // The false puts off the bounding box update, which then runs once after the last
                // point.
                for (const Vec3& v : *vertices) h->addPoint(btVector3(v.x * scale.x, v.y * scale.y, v.z * scale.z), false);
                h->recalcLocalAabb();
                h->setMargin(kHullMargin);
                shape = std::move(h);
                return true;
            }
            const std::vector<int>* tris = desc.triangles;
            if (!tris || tris->empty()) return meshFail(object, "triangles is empty");
            if (tris->size() % 3 != 0)
                return meshFail(object, "triangles has " + std::to_string(tris->size()) + " indices, not a multiple of 3");
            const int count = static_cast<int>(vertices->size());
            // Bullet follows these indices without checking them, so one outside the vertices
            // would read foreign memory.
            for (size_t i = 0; i < tris->size(); ++i) {
                const int index = (*tris)[i];
                if (index < 0 || index >= count)
                    return meshFail(object, "triangles[" + std::to_string(i) + "] is " + std::to_string(index) +
                                                ", outside 0.." + std::to_string(count - 1));
            }
            storage.vertices.reserve(vertices->size() * 3);
            for (const Vec3& v : *vertices) {
                storage.vertices.push_back(v.x * scale.x);
                storage.vertices.push_back(v.y * scale.y);
                storage.vertices.push_back(v.z * scale.z);
            }
            storage.indices = *tris;
            // The array keeps pointers into storage, not copies. Both vectors must be complete by
            // now and must not be resized while the shape lives.
            storage.mesh = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(storage.indices.size() / 3), storage.indices.data(), static_cast<int>(3 * sizeof(int)),
                count, storage.vertices.data(), static_cast<int>(3 * sizeof(btScalar)));
            // The flags ask for quantized bounds and for the tree to be built at once, which
            // already reads the vertices.
            shape = std::make_unique<btBvhTriangleMeshShape>(storage.mesh.get(), true, true);
            return true;
        }
    }
    return false;
}

float shapeVolume(const btCollisionShape& shape) {
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            // The margin lies inside the box, so these are the full half extents: 1, 2 and 3 give
            // 48.
            const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
            return 8.0f * h.x() * h.y() * h.z();
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            const float r = static_cast<const btSphereShape&>(shape).getRadius();
            return 4.0f / 3.0f * SIMD_PI * r * r * r;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& c = static_cast<const btCapsuleShape&>(shape);
            const float r = c.getRadius();
            // Cylinder plus the two caps as one sphere, with the common factor taken out. The half
            // height excludes the caps.
            return SIMD_PI * r * r * (2.0f * c.getHalfHeight() + 4.0f / 3.0f * r);
        }
        // Hulls and meshes count as their bounding box, which is usually more than they fill. The
        // floor keeps the result above zero.
        default: {
            btVector3 lo, hi;
            shape.getAabb(btTransform::getIdentity(), lo, hi);
            const btVector3 d = hi - lo;
            return std::max(d.x() * d.y() * d.z(), 1e-9f);
        }
    }
}

}  // namespace cs
