// Rigid bodies: force modes, drag, the centre of mass, and the pose kept in step with the scene
// object both ways.

#include <cmath>

#include "core/foundation/Log.h"
#include "PhysicsTestSupport.h"

namespace cs::test {
namespace {

class RigidBodyTest : public PhysicsTest {
protected:
    RigidBody& floating(float mass = 2.0f) {
        load(R"({ "name": "Ball", "components": [ { "type": "RigidBody", "mass": )" + std::to_string(mass) +
             R"(, "useGravity": false, "angularDrag": 0 }, { "type": "SphereCollider" } ] })");
        return *object("Ball").getComponent<RigidBody>();
    }
};

TEST_F(RigidBodyTest, ForceModesChangeTheVelocityAsTheirUnitsSay) {
    struct Case {
        ForceMode mode;
        const char* name;
        float expected;  // m/s after one 0.02 s step of 10 units on 2 kg
    };
    const Case cases[] = {{ForceMode::Force, "force", 10.0f / 2 * 0.02f},
                          {ForceMode::Acceleration, "acceleration", 10.0f * 0.02f},
                          {ForceMode::Impulse, "impulse", 10.0f / 2},
                          {ForceMode::VelocityChange, "velocity change", 10.0f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RigidBody& rb = floating();
        step();
        rb.addForce({10, 0, 0}, k.mode);
        step();
        EXPECT_NEAR(rb.velocity().x, k.expected, 1e-4f);
        // Forces last one step only.
        step();
        EXPECT_NEAR(rb.velocity().x, k.expected, 1e-4f);
    }
    RigidBody& rb = floating();
    step();
    rb.addForceAtPosition({0, 0, 10}, rb.worldCenterOfMass() + Vec3{1, 0, 0}, ForceMode::Impulse);
    EXPECT_NEAR(rb.velocity().z, 5.0f, 1e-4f);
    EXPECT_GT(std::fabs(rb.angularVelocity().y), 1.0f);
}

TEST_F(RigidBodyTest, DragDecaysTheVelocityExponentially) {
    RigidBody& rb = floating();
    rb.drag = 1.0f;
    rb.setVelocity({4, 0, 0});
    run(1.0f);
    EXPECT_NEAR(rb.velocity().x, 4.0f * std::exp(-1.0f), 0.02f);
}

TEST_F(RigidBodyTest, TheCentreOfMassMovesTheChassisNotTheObject) {
    RigidBody& rb = floating();
    step();
    rb.setCenterOfMass({1, 0, 0});
    step();
    EXPECT_NEAR(rb.transform().position().x, 0.0f, 1e-5f);
    EXPECT_NEAR(rb.worldCenterOfMass().x, 1.0f, 1e-5f);
    // A quarter turn about the new centre carries the object's origin around it.
    rb.setAngularVelocity({0, kPi / 2, 0});
    run(1.0f);
    const Vec3 p = rb.transform().position();
    EXPECT_NEAR(p.x, 1.0f, 0.02f);
    EXPECT_NEAR(p.z, 1.0f, 0.02f);
    EXPECT_NEAR(rb.worldCenterOfMass().x, 1.0f, 1e-3f);
    EXPECT_NEAR(rb.transform().eulerAngles().y, 90.0f, 1.5f);
    rb.resetCenterOfMass();
    step();
    EXPECT_NEAR(rb.centerOfMass().x, 0.0f, 1e-6f);
}

TEST_F(RigidBodyTest, ThePoseFollowsTheSceneBothWays) {
    load(R"({ "name": "Ground", "position": [0, -0.5, 0], "components": [ { "type": "BoxCollider", "size": [40, 1, 40] } ] },
             { "name": "Crate", "position": [0, 3, 0], "components": [ { "type": "RigidBody", "mass": 10 }, { "type": "BoxCollider" } ] },
             { "name": "Pusher", "position": [-3, 0.5, 5], "components": [ { "type": "RigidBody", "isKinematic": true }, { "type": "BoxCollider" } ] },
             { "name": "Target", "position": [0, 0.5, 5], "components": [ { "type": "RigidBody", "mass": 5 }, { "type": "BoxCollider" } ] },
             { "name": "Post", "position": [0, 0, -5], "components": [ { "type": "BoxCollider" } ] })");
    // Dynamic bodies write their pose back: the crate falls and lands.
    run(1.5f);
    EXPECT_NEAR(object("Crate").transform().position().y, 0.5f, 0.02f);
    // Code moving a dynamic body's object teleports it, velocity kept.
    RigidBody& crate = *object("Crate").getComponent<RigidBody>();
    object("Crate").transform().setPosition({10, 5, 0});
    crate.setVelocity({0, 0, 1});
    step();
    EXPECT_NEAR(object("Crate").transform().position().x, 10.0f, 1e-4f);
    EXPECT_GT(object("Crate").transform().position().y, 4.9f);
    EXPECT_NEAR(crate.velocity().z, 1.0f, 1e-3f);
    // A kinematic body moved through its transform pushes what is in its way.
    SceneObject& pusher = object("Pusher");
    hook().onStep = [&] { pusher.transform().translate({0.06f, 0, 0}, Space::World); };
    run(1.5f);
    hook().onStep = nullptr;
    EXPECT_NEAR(pusher.transform().position().x, -3.0f + 0.06f * 75, 0.07f);
    EXPECT_GT(object("Target").transform().position().x, 0.5f);
    // A static collider moved by code is found where it now is.
    object("Post").transform().setPosition({0, 0, -8});
    step();
    RaycastHit hit;
    ASSERT_TRUE(world().raycast({0, 0, 0}, {0, 0, -1}, hit, 20));
    EXPECT_NEAR(hit.distance, 7.5f, 1e-4f);
}

TEST_F(RigidBodyTest, PartsJoinTheirBodyAtOnceAndFollowTheirObjects) {
    load(R"({ "name": "Cart", "components": [ { "type": "RigidBody", "isKinematic": true } ],
               "children": [ { "name": "Flap", "position": [0, 0, 5], "components": [ { "type": "BoxCollider" } ] },
                             { "name": "Wheel", "components": [ { "type": "WheelCollider" } ] } ] })");
    // Before any step (a car's start reads its wheels' body to set the centre of mass).
    RigidBody* cart = object("Cart").getComponent<RigidBody>();
    EXPECT_EQ(object("Cart/Wheel").getComponent<WheelCollider>()->attachedRigidbody(), cart);
    EXPECT_EQ(object("Cart/Flap").getComponent<Collider>()->attachedRigidbody(), cart);
    RaycastHit hit;
    ASSERT_TRUE(world().raycast({0, 0, 0}, {0, 0, 1}, hit, 20));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    // Code moves the part inside the body: its shape goes along.
    object("Cart/Flap").transform().setLocalPosition({0, 0, 8});
    step();
    ASSERT_TRUE(world().raycast({0, 0, 0}, {0, 0, 1}, hit, 20));
    EXPECT_NEAR(hit.distance, 7.5f, 1e-4f);
}

TEST_F(RigidBodyTest, AuthoredFieldsLoadAndBadMassIsReported) {
    LogCapture log;
    load(R"({ "name": "Body", "components": [ { "type": "RigidBody", "mass": -5, "drag": 0.5, "angularDrag": 2, "useGravity": false,
               "isKinematic": false, "automaticCenterOfMass": false, "localCenterOfMass": [0, -0.3, 0.2] }, { "type": "BoxCollider" } ] })");
    RigidBody& rb = *object("Body").getComponent<RigidBody>();
    EXPECT_EQ(rb.drag, 0.5f);
    EXPECT_EQ(rb.angularDrag, 2.0f);
    EXPECT_FALSE(rb.useGravity);
    step();
    EXPECT_TRUE(log.contains("RigidBody /Body: mass must be above 0 kg, got -5", LogLevel::Warning));
    EXPECT_NEAR(rb.centerOfMass().y, -0.3f, 1e-6f);
    EXPECT_NEAR(rb.centerOfMass().z, 0.2f, 1e-6f);
    run(0.5f);
    EXPECT_NEAR(rb.transform().position().y, 0.0f, 1e-5f);  // no gravity
}

}  // namespace
}  // namespace cs::test
