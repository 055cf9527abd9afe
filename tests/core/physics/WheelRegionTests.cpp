// The geometry each wheel keeps from around its ray: its contacts must be the ones a ray cast
// through the whole world finds, sub-step for sub-step, on bumpy meshes, over kerbs and ramps, on a
// moving platform and after code moves or removes what a wheel stands on.

#include <cmath>
#include <cstring>
#include <set>

#include "core/physics/BoxCollider.h"
#include "core/physics/MeshCollider.h"
#include "PhysicsTestSupport.h"

namespace cs::test {
namespace {

class WheelRegionTest : public PhysicsTest {
protected:
    /// What the wheels report after each step of one drive.
    struct Trace {
        std::vector<float> values;
        std::set<std::string> surfaces;  // every collider a wheel stood on
    };

    /// The test car driving for 6 s over a bumpy road mesh, a kerb, a ramp, a lift going up and
    /// down, and a small turned plateau mesh; the ramp is moved aside by code half-way.
    Trace drive(bool regions) {
        load(R"({ "name": "Kerb", "position": [0, 0.05, 9], "components": [ { "type": "BoxCollider", "size": [30, 0.3, 1.2] } ] },
                { "name": "Ramp", "position": [1, 0.1, 19], "rotation": [-6, 0, 0], "components": [ { "type": "BoxCollider", "size": [3, 0.4, 6] } ] },
                { "name": "Lift", "position": [-0.8, -0.1, 28], "components": [ { "type": "RigidBody", "isKinematic": true },
                                                                               { "type": "BoxCollider", "size": [4, 0.3, 3] } ] },
                { "name": "Plateau", "position": [0, 0.15, 38], "rotation": [0, 30, 0], "components": [] },
                { "name": "Road", "components": [] }, )" +
             testCarJson("Car", {0, kCarRestHeight + 0.05f, 0}));
        meshGrid(object("Road").addComponent<MeshCollider>(), 60, 1.5f, 0, 0.06f);
        meshGrid(object("Plateau").addComponent<MeshCollider>(), 8, 1.0f, 0, 0.1f);
        world().setWheelRegions(regions);
        EXPECT_EQ(world().wheelRegions(), regions);
        TestCar c = car("Car");
        SceneObject& lift = object("Lift");
        SceneObject& ramp = object("Ramp");
        Trace t;
        for (int i = 0; i < 300; ++i) {
            c.setMotor(0, i < 200 ? 700.0f : 0.0f);
            c.setBrake(i >= 260 ? 800.0f : 0.0f);
            c.setSteer(6.0f * std::sin(i * 0.04f));
            lift.transform().setPosition({-0.8f, -0.1f + 0.15f * std::sin(i * 0.1f), 28});
            if (i == 120) ramp.transform().setPosition({-1.5f, 0.1f, 19});
            step();
            for (WheelCollider* w : c.wheels) {
                WheelHit h;
                if (w->GetGroundHit(h)) t.surfaces.insert(h.collider->object().name());
                t.values.insert(t.values.end(), {w->compression(), h.point.x, h.point.y, h.point.z, h.normal.x, h.normal.y, h.normal.z});
            }
            const Vec3 p = c.root->transform().position();
            t.values.insert(t.values.end(), {p.x, p.y, p.z});
        }
        return t;
    }
};

TEST_F(WheelRegionTest, ContactsAreTheWorldWideCastsBitForBit) {
    const Trace cast = drive(false);
    const Trace kept = drive(true);
    ASSERT_EQ(cast.values.size(), kept.values.size());
    EXPECT_EQ(std::memcmp(cast.values.data(), kept.values.data(), cast.values.size() * sizeof(float)), 0);
    // The drive did reach everything it was built to cross.
    EXPECT_EQ(kept.surfaces, (std::set<std::string>{"Kerb", "Lift", "Plateau", "Ramp", "Road"}));
    EXPECT_EQ(cast.surfaces, kept.surfaces);
}

TEST_F(WheelRegionTest, ASurfaceMovedOrRemovedUnderAWheelIsFoundAtTheNextStep) {
    // The car rests with each wheel on a small block whose top is 10 cm above the ground; then the
    // front left block is changed by code and the wheel must stand on what is there one step later.
    enum class Action { Raise, Remove, SlideIn };
    struct Case {
        const char* name;
        const char* components;  // of the front left block, its top at its origin
        Action action;
        float startY, expectY;  // where the front left wheel stands before and one step after
    };
    const char* box = R"({ "type": "BoxCollider", "center": [0, -0.05, 0], "size": [0.6, 0.1, 0.6] })";
    const char* square = R"({ "type": "MeshCollider", "vertices": [[-0.3, 0, -0.3], [0.3, 0, -0.3], [-0.3, 0, 0.3], [0.3, 0, 0.3]],
                              "triangles": [0, 2, 1, 1, 2, 3] })";
    const std::string kinematicBox = std::string(R"({ "type": "RigidBody", "isKinematic": true }, )") + box;
    const Case cases[] = {{"static box raised", box, Action::Raise, 0.0f, 0.04f},
                          {"static mesh raised", square, Action::Raise, 0.0f, 0.04f},
                          {"kinematic box raised", kinematicBox.c_str(), Action::Raise, 0.0f, 0.04f},
                          {"static box removed", box, Action::Remove, 0.0f, -0.1f},
                          {"static box slid in from aside", box, Action::SlideIn, -0.1f, 0.04f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::string blocks;
        const char* names[4] = {"BlockFL", "BlockFR", "BlockRL", "BlockRR"};
        const float xs[4] = {k.action == Action::SlideIn ? -4.0f : -0.8f, 0.8f, -0.8f, 0.8f}, zs[4] = {1.3f, 1.3f, -1.3f, -1.3f};
        for (int i = 0; i < 4; ++i)
            blocks += R"({ "name": ")" + std::string(names[i]) + R"(", "position": [)" + std::to_string(xs[i]) + ", 0, " +
                      std::to_string(zs[i]) + R"(], "components": [ )" + (i == 0 ? k.components : box) + " ] }, ";
        load(blocks + R"({ "name": "Ground", "position": [0, -0.6, 0], "components": [ { "type": "BoxCollider", "size": [50, 1, 50] } ] }, )" +
             testCarJson("Car", {0, kCarRestHeight, 0}));
        TestCar c = car("Car");
        step(50);
        WheelHit h;
        ASSERT_TRUE(c.wheels[0]->GetGroundHit(h));
        EXPECT_NEAR(h.point.y, k.startY, 1e-4f);
        SceneObject& block = object("BlockFL");
        if (k.action == Action::Remove) block.setActive(false);
        else block.transform().setPosition({-0.8f, 0.04f, 1.3f});
        step();
        ASSERT_TRUE(c.wheels[0]->GetGroundHit(h));
        EXPECT_NEAR(h.point.y, k.expectY, 1e-4f);
        EXPECT_EQ(h.collider->object().name(), k.action == Action::Remove ? "Ground" : "BlockFL");
    }
}

}  // namespace
}  // namespace cs::test
