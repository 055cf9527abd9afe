#pragma once
// A simulated body: the colliders on its object and below it (down to the next body) form one
// compound shape. The body's pose is written back to the scene object after every physics step;
// moving the object from code teleports the body (a kinematic body is moved there, pushing what it
// meets).

#include <memory>

#include "core/foundation/Quat.h"
#include "core/foundation/Vec.h"
#include "core/physics/PhysicsTypes.h"
#include "core/scene/Component.h"

namespace cs {

class PhysicsWorld;
struct BodyState;

class RigidBody : public Component {
public:
    RigidBody();
    ~RigidBody() override;

    void OnEnable() override;
    void OnDisable() override;

    static void describe(Fields<RigidBody>& f);

    /// Velocity of the centre of mass, m/s (world). Setting it wakes the body.
    [[nodiscard]] Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    /// rad/s about world axes. Setting it wakes the body.
    [[nodiscard]] Vec3 angularVelocity() const;
    void setAngularVelocity(const Vec3& w);
    /// Velocity of a world point moving with the body, m/s.
    [[nodiscard]] Vec3 pointVelocity(const Vec3& worldPoint) const;

    /// Centre of mass in the object's local space (rotation frame of the object, metres).
    [[nodiscard]] Vec3 centerOfMass() const;
    /// Moves the centre of mass: the chassis turns about the new point, the object stays where it is.
    void setCenterOfMass(const Vec3& local);
    /// Back to the volume-weighted centre of the colliders.
    void resetCenterOfMass();
    [[nodiscard]] Vec3 worldCenterOfMass() const;
    /// Principal moments of inertia, kg·m² (about the centre of mass, object axes).
    [[nodiscard]] Vec3 inertiaTensor() const;

    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    /// A force in the object's local axes.
    void addRelativeForce(const Vec3& localForce, ForceMode mode = ForceMode::Force);
    /// A force at a world point; off the centre of mass it also turns the body.
    void addForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
    /// Torque about world axes: N·m (Force), rad/s² (Acceleration), N·m·s (Impulse), rad/s (VelocityChange).
    void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

    /// Keeps the body awake for good (vehicles: their wheels act every step).
    void setNeverSleep(bool neverSleep);

    // Authored fields. Changes made from code take effect at the next physics step.
    float mass = 1.0f;          // kg, > 0
    float drag = 0.0f;          // 1/s: the velocity decays as exp(−drag·t)
    float angularDrag = 0.05f;  // 1/s, likewise for the angular velocity
    bool useGravity = true;
    bool isKinematic = false;   // moved only by its object's transform; pushes dynamic bodies
    bool automaticCenterOfMass = true;  // false: `centerOfMass` below is used
    Vec3 localCenterOfMass{};   // m, in the object's local space

    /// Internal: the physics world's view of this body.
    [[nodiscard]] BodyState& state() const { return *state_; }

private:
    std::unique_ptr<BodyState> state_;
    PhysicsWorld* world_ = nullptr;
};

}  // namespace cs
