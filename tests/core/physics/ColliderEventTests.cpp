// Collision and trigger events: buffered during the step, dispatched after it once per pair, to
// every enabled component of both objects.

#include "core/physics/BoxCollider.h"
#include "PhysicsTestSupport.h"

namespace cs::test {
namespace {

// The box is 1 high and centred at -0.5, so its top face lies at y = 0. The text is one object
// without a trailing comma; tests append further objects with a leading one.
const char* kGround = R"({ "name": "Ground", "position": [0, -0.5, 0],
    "components": [ { "type": "BoxCollider", "size": [100, 1, 100] }, { "type": "EventProbe" } ] })";

class EventTest : public PhysicsTest {
protected:
    // The object must carry an EventProbe, as the result is used without a check. The probe is
    // looked up anew at each call, so a test names its object by path.
    EventProbe& probe(const std::string& path) { return *object(path).getComponent<EventProbe>(); }
};

TEST_F(EventTest, PassingThroughATriggerGivesOneEnterAndOneExit) {
    load(R"({ "name": "Gate", "position": [0, 1, 5],
               "components": [ { "type": "BoxCollider", "size": [3, 3, 0.5], "isTrigger": true }, { "type": "EventProbe" } ] },
             { "name": "Ball", "position": [0, 1, 0],
               "components": [ { "type": "RigidBody", "useGravity": false }, { "type": "SphereCollider", "radius": 0.3 },
                               { "type": "EventProbe" } ] })");
    RigidBody& ball = *object("Ball").getComponent<RigidBody>();
    // At 8 m/s the ball covers 0.16 m per physics step. It overlaps the gate from z = 4.45 to
    // 5.55, about seven steps, so the crossing cannot fall between two steps. After 1.5 s it is
    // near z = 12.
    ball.setVelocity({0, 0, 8});
    run(1.5f);
    EXPECT_EQ(probe("Ball").enters, std::vector<std::string>{"Gate"});
    EXPECT_EQ(probe("Ball").exits, std::vector<std::string>{"Gate"});
    EXPECT_EQ(probe("Gate").enters, std::vector<std::string>{"Ball"});
    EXPECT_EQ(probe("Gate").exits, std::vector<std::string>{"Ball"});
    EXPECT_TRUE(probe("Ball").collisions.empty());
    // A trigger does not push.
    EXPECT_NEAR(ball.velocity().z, 8.0f, 1e-4f);
    EXPECT_GT(object("Ball").transform().position().z, 10.0f);
}

TEST_F(EventTest, ATriggerOnAMovingBodyReportsToTheBodysObjectToo) {
    load(R"({ "name": "Post", "position": [0, 1, 5], "components": [ { "type": "BoxCollider", "size": [1, 3, 1] }, { "type": "EventProbe" } ] },
             { "name": "Car", "position": [0, 1, 0], "components": [ { "type": "RigidBody", "useGravity": false }, { "type": "EventProbe" } ],
               "children": [ { "name": "Sensor", "position": [0, 0, 0.5],
                               "components": [ { "type": "BoxCollider", "size": [0.5, 0.5, 0.5], "isTrigger": true }, { "type": "EventProbe" } ] } ] })");
    // The car has no solid collider, so it passes through the post. The sensor's front starts at z
    // = 0.75 and meets the post's face at 4.5 after 3.75 m; its back leaves the far face at 5.5
    // after 5.25 m. Two seconds at 6 m/s cover both.
    object("Car").getComponent<RigidBody>()->setVelocity({0, 0, 6});
    run(2.0f);
    // The car owns no collider itself: it hears of the post because the sensor belongs to its
    // body. The sensor's own object hears the same event.
    EXPECT_EQ(probe("Car").enters, std::vector<std::string>{"Post"});
    EXPECT_EQ(probe("Car").exits, std::vector<std::string>{"Post"});
    EXPECT_EQ(probe("Car/Sensor").enters, std::vector<std::string>{"Post"});
    // The other side is told of the collider that touched it, not of the body, and gets one event
    // although two objects on the car's side were told.
    EXPECT_EQ(probe("Post").enters, std::vector<std::string>{"Sensor"});
    EXPECT_EQ(probe("Post").exits, std::vector<std::string>{"Sensor"});
    EXPECT_EQ(object("Car/Sensor").getComponent<Collider>()->attachedRigidbody(), object("Car").getComponent<RigidBody>());
}

TEST_F(EventTest, ACollisionIsReportedOncePerPairThoughBulletHasSeveralManifolds) {
    // Two boxes of one body land on the ground together: Bullet keeps a manifold per box.
    load(std::string(kGround) + R"(, { "name": "Crate", "position": [0, 1.25, 0],
               "components": [ { "type": "RigidBody", "mass": 20 }, { "type": "EventProbe" }, { "type": "EventProbe", "enabled": false } ],
               "children": [ { "name": "Left", "position": [-0.6, 0, 0], "components": [ { "type": "BoxCollider", "size": [0.5, 0.5, 0.5] } ] },
                             { "name": "Right", "position": [0.6, 0, 0], "components": [ { "type": "BoxCollider", "size": [0.5, 0.5, 0.5] } ] } ] })");
    int mostManifolds = 0;
    // The count is sampled before every step and the highest is kept, because the number of
    // manifolds changes with the contact and a single reading at the end could miss the moment.
    hook().onStep = [&] { mostManifolds = std::max(mostManifolds, world().stats().manifolds); };
    // The boxes' undersides start at y = 1, and a fall of 1 m takes about 0.45 s, so 0.6 s takes
    // in the impact.
    run(0.6f);
    EventProbe& crate = probe("Crate");
    ASSERT_EQ(crate.collisions, std::vector<std::string>{"Ground"});
    // The impact: 1 m of free fall, about 4.4 m/s; the ground seen from the crate moves up.
    const Collision& hit = crate.lastCollision;
    EXPECT_EQ(hit.collider, object("Ground").getComponent<Collider>());
    // The ground has only a collider, so there is no body to report; code that handles a hit must
    // expect null here.
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_NEAR(hit.relativeVelocity.y, 4.4f, 0.3f);
    ASSERT_FALSE(hit.contacts.empty());
    // The contacts of both boxes are gathered in this one event. Each normal points from the other
    // object towards the receiver, here upwards, and thisCollider tells which box was touched.
    for (const ContactPoint& p : hit.contacts) {
        EXPECT_NEAR(p.normal.y, 1.0f, 1e-3f);
        EXPECT_NEAR(p.point.y, 0.0f, 0.05f);
        EXPECT_EQ(p.otherCollider, hit.collider);
        EXPECT_TRUE(p.thisCollider == object("Crate/Left").getComponent<Collider>() ||
                    p.thisCollider == object("Crate/Right").getComponent<Collider>());
    }
    EXPECT_EQ(probe("Ground").collisions.size(), 1u);
    // Each side gets the collision from its own point of view, so the relative velocity changes
    // sign.
    EXPECT_NEAR(probe("Ground").lastCollision.relativeVelocity.y, -4.4f, 0.3f);
    EXPECT_EQ(probe("Ground").lastCollision.rigidbody, object("Crate").getComponent<RigidBody>());
    // Without at least two manifolds the single event above would prove nothing about merging.
    EXPECT_GE(mostManifolds, 2);
    // Resting on the ground is no new collision; a disabled component hears nothing.
    run(1.0f);
    EXPECT_EQ(crate.collisions.size(), 1u);
    // The second probe sits on the same object but is disabled, so it must have missed the impact
    // as well.
    EXPECT_TRUE(object("Crate").getComponents<EventProbe>()[1]->collisions.empty());
}

TEST_F(EventTest, TheLayerMatrixLetsIgnoredLayersPassThroughEachOther) {
    load(std::string(kGround) + R"(, { "name": "Ghost", "layer": 9, "position": [0, 1, 0],
               "components": [ { "type": "RigidBody" }, { "type": "SphereCollider", "radius": 0.25 }, { "type": "EventProbe" } ] },
             { "name": "Solid", "layer": 8, "position": [2, 1, 0],
               "components": [ { "type": "RigidBody" }, { "type": "SphereCollider", "radius": 0.25 }, { "type": "EventProbe" } ] })");
    // The pair has no order: it is set as (9, 0) and read back as (0, 9). It also clears bit 0 in
    // the mask of layer 9, while layer 8 keeps its own setting.
    world().ignoreLayerCollision(9, 0);
    EXPECT_TRUE(world().getIgnoreLayerCollision(0, 9));
    EXPECT_FALSE(world().getIgnoreLayerCollision(8, 0));
    EXPECT_EQ(world().collisionMask(9) & layerBit(0), 0u);
    run(1.0f);
    // The ground's underside is at y = -1, so anything lower has gone right through. Free fall
    // takes the ghost to nearly -4 in one second.
    EXPECT_LT(object("Ghost").transform().position().y, -1.0f);
    EXPECT_NEAR(object("Solid").transform().position().y, 0.25f, 0.02f);
    EXPECT_TRUE(probe("Ghost").collisions.empty());
    EXPECT_EQ(probe("Solid").collisions.size(), 1u);
    // Allowing the pair again catches the ghost on its way down.
    object("Ghost").transform().setPosition({0, 1, 0});
    // After a second of falling the ghost moves at nearly 10 m/s. Setting the velocity to zero
    // makes this the same 1 m drop that Solid made.
    object("Ghost").getComponent<RigidBody>()->setVelocity({});
    world().ignoreLayerCollision(9, 0, false);
    run(1.0f);
    EXPECT_NEAR(object("Ghost").transform().position().y, 0.25f, 0.02f);
}

TEST_F(EventTest, RemovingCollidersMidContactEndsQuietly) {
    load(R"({ "name": "Zone", "position": [0, 0, 0],
               "components": [ { "type": "BoxCollider", "size": [4, 4, 4], "isTrigger": true }, { "type": "EventProbe" } ] },
             { "name": "A", "components": [ { "type": "RigidBody", "useGravity": false }, { "type": "SphereCollider" }, { "type": "EventProbe" } ] },
             { "name": "B", "position": [1, 0, 0], "components": [ { "type": "RigidBody", "useGravity": false }, { "type": "SphereCollider" }, { "type": "EventProbe" } ] })");
    run(0.1f);
    // Both balls start inside the zone, which reaches 2 m to each side. Being inside from the
    // start counts as an enter.
    EXPECT_EQ(probe("Zone").enters.size(), 2u);
    // A handler-free removal: disabling and destroying never sends exits to components that left.
    object("A").getComponent<Collider>()->setEnabled(false);
    // B is looked up by name for the last time here; what follows asks only the objects that
    // remain.
    scene().destroy(object("B"));
    run(0.1f);
    // The zone gets no exit either, although it is still there itself. Code that counts enters and
    // exits must not rely on an exit for a collider that was disabled or destroyed.
    EXPECT_TRUE(probe("Zone").exits.empty());
    EXPECT_TRUE(probe("A").exits.empty());
    // Back on: a new contact, a new enter.
    object("A").getComponent<Collider>()->setEnabled(true);
    run(0.1f);
    // The list keeps the first enter, so two entries mean one new enter since the collider came
    // back.
    EXPECT_EQ(probe("A").enters.size(), 2u);
    scene().destroy(object("Zone"));
    run(0.1f);
    // B and the zone are gone, which leaves A's sphere as the one collider in the world.
    EXPECT_EQ(world().stats().colliders, 1);
}

}  // namespace
}  // namespace cs::test
