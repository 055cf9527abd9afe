#pragma once
// The physics world of one scene (scene.system<PhysicsWorld>()): Bullet stepped at the loop's fixed
// 0.02 s step in equal internal sub-steps, the wheel colliders run before each sub-step, and the
// collision and trigger events of the step dispatched once per pair after it.

#include <cstdint>
#include <limits>
#include <memory>

#include "core/foundation/Vec.h"
#include "core/physics/PhysicsTypes.h"
#include "core/scene/Scene.h"

namespace cs {

class Collider;
class RigidBody;
class WheelCollider;

class PhysicsWorld : public SceneSystem {
public:
    /// Sub-steps per 0.02 s step (see PhysicsWorld.cpp for why 4).
    static constexpr int kDefaultSubSteps = 4;

    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void stepPhysics(float dt) override;
    void afterPhysicsStep() override;

    /// The closest collider along the ray within maxDistance whose object's layer is in layerMask.
    /// A ray that starts inside a collider does not report that collider. False for a zero direction.
    bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                 float maxDistance = std::numeric_limits<float>::infinity(), std::uint32_t layerMask = kAllLayers,
                 QueryTriggers triggers = QueryTriggers::Collide);

    /// Layer collision matrix: whether colliders on layers a and b pass through each other.
    void ignoreLayerCollision(int a, int b, bool ignore = true);
    [[nodiscard]] bool getIgnoreLayerCollision(int a, int b) const;
    /// The layers that layer `layer` collides with, as a mask.
    [[nodiscard]] std::uint32_t collisionMask(int layer) const;

    [[nodiscard]] Vec3 gravity() const;
    void setGravity(const Vec3& g);
    [[nodiscard]] int subSteps() const { return subSteps_; }
    /// 1..16; takes effect at the next step.
    void setSubSteps(int n);

    /// Wheel rays normally test only the static geometry each wheel keeps from around its ray
    /// (gathered again as the wheel moves on or a static collider changes) and the moving bodies;
    /// off, every wheel ray is cast through the whole world. Both give the same contacts: off is the
    /// reference the kept geometry is checked and timed against.
    void setWheelRegions(bool on);
    [[nodiscard]] bool wheelRegions() const;

    struct Stats {
        int bodies = 0;
        int colliders = 0;
        int wheels = 0;
        int manifolds = 0;       // Bullet contact manifolds after the last sub-step
        int touchingPairs = 0;   // collider pairs in contact (or overlapping a trigger) in the last step
        long long steps = 0;
        double stepSeconds = 0;   // wall time spent in stepPhysics so far
        double wheelSeconds = 0;  // of which in the wheel colliders
    };
    [[nodiscard]] Stats stats() const;

    // Registration, used by the components in OnEnable / OnDisable.
    void addBody(RigidBody& body);
    void removeBody(RigidBody& body);
    void addCollider(Collider& collider);
    void removeCollider(Collider& collider);
    void addWheel(WheelCollider& wheel);
    void removeWheel(WheelCollider& wheel);
    /// Joins newly enabled colliders and wheels to their bodies now (otherwise done before each step).
    void resolvePending();

    struct Impl;
    [[nodiscard]] Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
    int subSteps_ = kDefaultSubSteps;
};

}  // namespace cs
