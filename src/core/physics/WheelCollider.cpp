/*
 * Registers a wheel with the physics world while it is enabled and turns the simulated values in
 * its WheelState into what callers read: ground contact, pose, spin and load. No forces are
 * computed here; the getters report whatever state was last stored. Only attachedRigidbody makes
 * the world catch up first.
 */
#include "WheelCollider.h"

#include <cmath>

#include "core/foundation/Mathf.h"
#include "core/physics/PhysicsWorld.h"
#include "core/physics/RigidBody.h"
#include "core/physics/internal/Convert.h"
#include "core/physics/internal/World.h"

namespace cs {

WheelCollider::WheelCollider() : state_(std::make_unique<WheelState>()) { state_->owner = this; }

WheelCollider::~WheelCollider() {
    if (world_ && state_->registered) world_->removeWheel(*this);
}

void WheelCollider::describe(Fields<WheelCollider>& f) {
    f.add("center", &WheelCollider::center);
    f.add("radius", &WheelCollider::radius);
    f.add("mass", &WheelCollider::mass);
    f.add("wheelDampingRate", &WheelCollider::wheelDampingRate);
    f.add("suspensionDistance", &WheelCollider::suspensionDistance);
    f.add("forceAppPointDistance", &WheelCollider::forceAppPointDistance);
    f.add("suspensionSpring", &WheelCollider::suspensionSpring);
    f.add("forwardFriction", &WheelCollider::forwardFriction);
    f.add("sidewaysFriction", &WheelCollider::sidewaysFriction);
    f.add("spinGripLoss", &WheelCollider::spinGripLoss);
    f.add("motorTorque", &WheelCollider::motorTorque);
    f.add("brakeTorque", &WheelCollider::brakeTorque);
    f.add("steerAngle", &WheelCollider::steerAngle);
}

void WheelCollider::OnEnable() {
    world_ = &scene().system<PhysicsWorld>();
    world_->addWheel(*this);
}

void WheelCollider::OnDisable() {
    if (world_) world_->removeWheel(*this);
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    if (!state_->grounded) {
        // Clears the caller's struct so that a contact from an earlier call cannot be mistaken for
        // a current one.
        hit = WheelHit{};
        return false;
    }
    hit = state_->hit;
    return true;
}

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
    const WheelState& w = *state_;
    // With a body, the pose is built from the body's object and the mount kept in its frame, not
    // from the wheel's own transform; without one, the wheel's transform and center are used.
    const Transform* frame = w.body ? &w.body->owner->object().transform() : &transform();
    const Quat bodyRotation = frame->rotation();
    const Vec3 up = bodyRotation * Vec3::up();
    // The top of the travel, then down by whatever the suspension is not compressed.
    const Vec3 top = w.body ? frame->position() + bodyRotation * phys::cs(w.mount) : transform().transformPoint(center);
    const float travel = std::isfinite(suspensionDistance) ? std::max(suspensionDistance, 0.0f) : 0.0f;
    // With 0.25 m of travel and 0.1 m of compression the centre sits 0.15 m below the top. Capping
    // compression at the travel keeps the wheel from rising above its mount.
    position = top - up * (travel - std::min(w.compression, travel));
    const float steer = std::isfinite(steerAngle) ? steerAngle : 0.0f;
    // The rightmost rotation applies first: roll about the axle, then steer, then the body.
    // Swapping roll and steer would make the steering axis turn with the wheel.
    rotation = bodyRotation * Quat::angleAxis(steer, Vec3::up()) * Quat::angleAxis(w.rollDegrees, Vec3::right());
}

bool WheelCollider::isGrounded() const { return state_->grounded; }

RigidBody* WheelCollider::attachedRigidbody() const {
    // A wheel enabled since the last step may not be joined to its body yet, so pending joins are
    // settled before the lookup. The result is null if no body was found.
    if (world_ && state_->registered) world_->resolvePending();
    return state_->body ? state_->body->owner : nullptr;
}

// omega is in rad/s: 100 rad/s is about 955 rpm.
float WheelCollider::rpm() const { return state_->omega * 60.0f / (2.0f * kPi); }

float WheelCollider::sprungMass() const { return state_->sprungMass; }

float WheelCollider::compression() const { return state_->compression; }

}  // namespace cs
