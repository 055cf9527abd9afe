#pragma once
// A simulated wheel of the nearest rigid body above it. Each physics sub-step it casts a ray along
// the body's down axis from the top of its suspension travel, pushes the body up with a preloaded
// spring-damper, spins the wheel from motor and brake torque, and applies tyre forces bounded by
// the friction curves and by what would cancel the slip. Its object's position (plus `center`) is the
// top of the travel: the wheel's centre when the suspension is fully compressed.

#include <memory>

#include "core/foundation/Quat.h"
#include "core/foundation/Vec.h"
#include "core/physics/WheelFrictionCurve.h"
#include "core/scene/Component.h"

namespace cs {

class PhysicsWorld;
class RigidBody;
struct WheelState;

class WheelCollider : public Component {
public:
    WheelCollider();
    ~WheelCollider() override;

    void OnEnable() override;
    void OnDisable() override;

    static void describe(Fields<WheelCollider>& f);

    /// The last sub-step's contact; returns false (and a zeroed hit) while the wheel is in the air.
    bool GetGroundHit(WheelHit& hit) const;
    /// Wheel centre and rotation (body · steer about the body's up · roll about the axle), world.
    void GetWorldPose(Vec3& position, Quat& rotation) const;
    [[nodiscard]] bool isGrounded() const;
    [[nodiscard]] RigidBody* attachedRigidbody() const;
    /// Spin, revolutions per minute (positive rolling forwards).
    [[nodiscard]] float rpm() const;
    /// Share of the body's mass this wheel carries at rest, kg.
    [[nodiscard]] float sprungMass() const;
    /// Suspension compression, 0 (fully extended) .. suspensionDistance (fully compressed), m.
    [[nodiscard]] float compression() const;

    // Authored fields; torques and steer are usually set every step by the car. Friction curves may
    // be read and replaced at any time; a new curve is used from the next sub-step.
    Vec3 center{};                 // top of the suspension travel in the object's local space, m
    float radius = 0.34f;          // m
    float mass = 20.0f;            // kg; the wheel's inertia is ½·mass·radius²
    float wheelDampingRate = 0.25f;  // rolling resistance on the wheel's spin, N·m per rad/s
    float suspensionDistance = 0.25f;  // travel, m
    float forceAppPointDistance = 0.15f;  // tyre forces act this far above the contact point, m
    JointSpring suspensionSpring{};
    WheelFrictionCurve forwardFriction{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    WheelFrictionCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
    /// 0..1: the share of its sideways grip a wheel spinning under power gives up once its forward
    /// slip reaches the forward curve's asymptote (none up to the extremum, linear between). 0, the
    /// default, keeps forward and sideways grip independent.
    float spinGripLoss = 0.0f;
    float motorTorque = 0.0f;  // N·m, signed (negative drives backwards)
    float brakeTorque = 0.0f;  // N·m, ≥ 0
    float steerAngle = 0.0f;   // degrees about the body's up axis, positive to the right

    /// Internal: the physics world's view of this wheel.
    [[nodiscard]] WheelState& state() const { return *state_; }

private:
    std::unique_ptr<WheelState> state_;
    PhysicsWorld* world_ = nullptr;
};

}  // namespace cs
