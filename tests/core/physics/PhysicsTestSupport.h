#pragma once
// Shared fixtures of the physics tests: an engine with the physics types registered, scenes from
// JSON snippets, a component that records events, a per-step hook and the four-wheel test car.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/physics/Collider.h"
#include "core/physics/MeshCollider.h"
#include "core/physics/PhysicsTypes.h"
#include "core/physics/PhysicsWorld.h"
#include "core/physics/RigidBody.h"
#include "core/physics/WheelCollider.h"
#include "core/scene/Component.h"
#include "core/scene/Engine.h"
#include "core/scene/Scene.h"

namespace cs::test {

void registerPhysicsTestTypes();

/// Records every collision and trigger event it receives.
class EventProbe : public Component {
public:
    void OnCollisionEnter(const Collision& c) override {
        collisions.push_back(c.object->name());
        lastCollision = c;
    }
    void OnTriggerEnter(Collider& other) override { enters.push_back(other.object().name()); }
    void OnTriggerExit(Collider& other) override { exits.push_back(other.object().name()); }

    std::vector<std::string> collisions, enters, exits;
    Collision lastCollision;
};

/// Runs a function in every physics step, before the world steps (like a car's drive train).
class StepHook : public Component {
public:
    void OnPhysicsStep() override {
        if (onStep) onStep();
    }
    std::function<void()> onStep;
};

/// The test car: 1,350 kg, a 1.8 × 0.9 × 4.2 m body, wheels of 0.34 m on a 2.6 m wheelbase and a
/// 1.6 m track, in the order front left, front right, rear left, rear right.
struct TestCar {
    SceneObject* root = nullptr;
    RigidBody* body = nullptr;
    std::array<WheelCollider*, 4> wheels{};

    [[nodiscard]] float speed() const { return body->velocity().magnitude(); }
    [[nodiscard]] float forwardSpeed() const;
    void setMotor(float front, float rear) const;
    void setBrake(float torque) const;
    void setSteer(float degrees) const;
};

/// A JSON object of the test car, its root at `position` (the wheels' top of travel) turned by
/// `rotation` (Euler degrees).
std::string testCarJson(const std::string& name, const Vec3& position, const Vec3& rotation = {});

/// A square grid of triangle pairs on `mesh`, `cells` × `cells` of `size` m, at height `y`, with
/// bumps of `bump` m.
void meshGrid(MeshCollider& mesh, int cells, float size, float y = 0, float bump = 0);
/// Height of the car's root above flat ground when it rests at its target ride height.
inline constexpr float kCarRestHeight = 0.34f + 0.125f;

class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest();
    ~PhysicsTest() override;

    /// Builds the active scene from the objects of a snippet (a JSON array body); fails the test if it does not load.
    Scene& load(const std::string& objectsJson);
    /// Runs the loop for `seconds` of game time (1/60 s frames, 0.02 s physics steps).
    void run(float seconds) { engine.runFor(seconds); }
    /// One physics step straight through the scene (no frame).
    void step(int count = 1);
    Scene& scene() { return *engine.activeScene(); }
    PhysicsWorld& world() { return scene().system<PhysicsWorld>(); }
    SceneObject& object(const std::string& path);
    TestCar car(const std::string& name);
    StepHook& hook();

    std::string contentDir;
    Engine engine;
};

}  // namespace cs::test
