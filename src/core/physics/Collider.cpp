/*
 * Ties a collider's enabled lifetime to its registration with the physics world, and answers
 * questions from the state that the world fills in. OnEnable must run before a body or a built
 * shape can be found.
 */
#include "Collider.h"

#include "core/physics/PhysicsWorld.h"
#include "core/physics/RigidBody.h"
#include "core/physics/internal/Convert.h"
#include "core/physics/internal/World.h"

namespace cs {

Collider::Collider() : state_(std::make_unique<ColliderState>()) { state_->owner = this; }

Collider::~Collider() {
    if (world_ && state_->registered) world_->removeCollider(*this);
}

void Collider::OnEnable() {
    world_ = &scene().system<PhysicsWorld>();
    world_->addCollider(*this);
}

void Collider::OnDisable() {
    if (world_) world_->removeCollider(*this);
}

RigidBody* Collider::attachedRigidbody() const {
    // Attachments are resolved lazily, so a collider enabled this frame would otherwise still
    // report no body.
    if (world_ && state_->registered) world_->resolvePending();
    return state_->attached ? state_->attached->owner : nullptr;
}

void Collider::bounds(Vec3& min, Vec3& max) const {
    min = max = transform().position();
    const ColliderState& s = *state_;
    if (!s.valid || !s.shape) return;
    btTransform t;
    // A standalone object has its own pose; a compound child's is body pose times child pose.
    if (s.object && s.inWorld) t = s.object->getWorldTransform();
    else if (s.childIndex >= 0 && s.attached && s.attached->compound &&
             s.childIndex < s.attached->compound->getNumChildShapes())
        t = s.attached->body->getWorldTransform() * s.attached->compound->getChildTransform(s.childIndex);
    else t = phys::bt(transform().transformPoint(center), transform().rotation());
    btVector3 lo, hi;
    s.shape->getAabb(t, lo, hi);
    min = phys::cs(lo);
    max = phys::cs(hi);
}

}  // namespace cs
