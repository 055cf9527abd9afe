/*
 * Checks world and local transforms, parenting and object lookup on small scenes loaded from
 * inline JSON. Each test loads its scene first, then keeps references to objects or transforms and
 * reads them again after every change, so a value that is not brought up to date through the
 * parent chain shows up as a mismatch. Vectors are compared per axis with a small tolerance
 * because rotations leave rounding error.
 */
#include "core/scene/HeadlessScene.h"
#include "core/scene/TestComponents.h"

namespace cs::test {
namespace {

void expectNear(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

using Transforms = HeadlessScene;

TEST_F(Transforms, WorldAndLocalRoundTripThroughAParentChain) {
    Scene& s = load(R"({"scene": "Test", "objects": [
        {"name": "Car", "position": [10, 0, 5], "rotation": [0, 90, 0], "scale": [2, 2, 2],
         "children": [{"name": "Wheel", "position": [1, 0, 0]}]}]})");
    Transform& car = s.find("Car")->transform();
    Transform& wheel = s.find("Car/Wheel")->transform();
    // Local +X of a car turned 90 degrees right points at world -Z; scaled by 2.
    expectNear(wheel.position(), {10, 0, 3});
    expectNear(car.transformPoint({1, 0, 0}), {10, 0, 3});
    expectNear(car.inverseTransformPoint({10, 0, 3}), {1, 0, 0});
    expectNear(car.transformDirection(Vec3::forward()), Vec3::right());
    expectNear(car.inverseTransformDirection(Vec3::right()), Vec3::forward());
    expectNear(car.forward(), Vec3::right());
    expectNear(car.right(), Vec3::back());
    expectNear(wheel.lossyScale(), {2, 2, 2});

    wheel.setPosition({0, 0, 0});
    expectNear(wheel.position(), {0, 0, 0});
    wheel.setRotation(Quat::euler(0, 0, 0));
    expectNear(wheel.eulerAngles(), {0, 0, 0}, 1e-3f);
    // The car's yaw of 90 has to be cancelled to give world yaw 0, so the local yaw is 0 - 90 =
    // -90, reported as 270.
    expectNear(wheel.localEulerAngles(), {0, 270, 0}, 1e-3f);
}

TEST_F(Transforms, LookAtRotateAroundAndReparenting) {
    Scene& s = load(R"({"scene": "Test", "objects": [{"name": "Cam"}, {"name": "Pivot", "position": [5, 0, 0]}]})");
    Transform& cam = s.find("Cam")->transform();
    cam.lookAt(Vec3{0, 0, -10});
    expectNear(cam.forward(), Vec3::back());
    // Half a turn about the vertical axis through (5, 0, 0) takes the origin to (10, 0, 0) and
    // turns the view direction as well.
    cam.rotateAround({5, 0, 0}, Vec3::up(), 180);
    expectNear(cam.position(), {10, 0, 0});
    expectNear(cam.forward(), Vec3::forward());

    SceneObject& pivot = *s.find("Pivot");
    // The pivot is turned before it becomes the parent, so keeping the camera's world position
    // needs a new local position, not just a subtracted offset.
    pivot.transform().setEulerAngles({0, 45, 0});
    s.find("Cam")->setParent(&pivot, true);
    expectNear(cam.position(), {10, 0, 0});
    EXPECT_EQ(s.find("Pivot/Cam"), s.find("Cam"));
    // With false the world position is not held. A root object has no parent to add anything, so
    // world and local positions must agree.
    s.find("Pivot/Cam")->setParent(nullptr, false);
    expectNear(cam.position(), cam.localPosition());
}

TEST_F(Transforms, FindByNamePathAndByTypeIncludingInactive) {
    Scene& s = load(R"({"scene": "Test", "objects": [
        {"name": "Canvas", "children": [{"name": "Dashboard", "children": [
            {"name": "SpeedPanel", "active": false, "children": [{"name": "SpeedText", "components": [{"type": "Probe"}]}]}]}]}]})");
    SceneObject* text = s.findIncludingInactive("Canvas/Dashboard/SpeedPanel/SpeedText");
    // Stops the test here, because the pointer is dereferenced below.
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(s.find("Canvas")->find("Dashboard/SpeedPanel/SpeedText"), text);
    EXPECT_EQ(text->path(), "/Canvas/Dashboard/SpeedPanel/SpeedText");
    EXPECT_EQ(s.find("Canvas/Dashboard/SpeedPanel/SpeedText"), nullptr) << "find sees only active objects";
    EXPECT_EQ(s.findObjectOfType<Probe>(), nullptr);
    EXPECT_NE(s.findObjectOfType<Probe>(true), nullptr);
    EXPECT_EQ(s.find("Canvas")->getComponentInChildren<Probe>(true), text->getComponent<Probe>());
    // The search upwards starts at the object itself, so it finds the object's own component.
    EXPECT_EQ(text->getComponentInParent<Probe>(), text->getComponent<Probe>());
    EXPECT_EQ(s.find("Canvas")->find("Nope/SpeedText"), nullptr);
}

}  // namespace
}  // namespace cs::test
