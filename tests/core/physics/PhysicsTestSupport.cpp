/*
 * Builds the scenes, test car and meshes that the physics tests share. A fixture registers the
 * component types and owns an engine on a temporary folder; load wraps a JSON snippet into a
 * scene, and object, car and hook then look things up in it, so they need a load first. The car is
 * written as JSON by testCarJson and found again by car through the same four wheel names.
 */
#include "PhysicsTestSupport.h"

#include <cmath>
#include <filesystem>
#include <random>

#include "core/foundation/Format.h"
#include "core/physics/BoxCollider.h"
#include "core/physics/CapsuleCollider.h"
#include "core/physics/MeshCollider.h"
#include "core/physics/PhysicsRegistration.h"
#include "core/physics/SphereCollider.h"
#include "core/scene/ComponentType.h"
#include "core/scene/Time.h"

namespace cs::test {

// The registry is one instance for the process, while every fixture calls this. Finding RigidBody
// there means an earlier call has done the work, so nothing is added twice.
void registerPhysicsTestTypes() {
    ComponentRegistry& r = ComponentRegistry::instance();
    if (r.find("RigidBody")) return;
    registerPhysicsTypes();
    r.add<EventProbe>("EventProbe");
    r.add<StepHook>("StepHook");
}

// Signed: the part of the velocity along the car's nose, negative when it rolls backwards and near
// 0 in a pure sideways slide.
float TestCar::forwardSpeed() const { return Vec3::dot(body->velocity(), root->transform().forward()); }

// The torque is per wheel, not per axle: setMotor(0, 300) puts 600 in total on the rear. Relies on
// car filling the wheels front pair first.
void TestCar::setMotor(float front, float rear) const {
    wheels[0]->motorTorque = wheels[1]->motorTorque = front;
    wheels[2]->motorTorque = wheels[3]->motorTorque = rear;
}

void TestCar::setBrake(float torque) const {
    for (WheelCollider* w : wheels) w->brakeTorque = torque;
}

void TestCar::setSteer(float degrees) const { wheels[0]->steerAngle = wheels[1]->steerAngle = degrees; }

namespace {

std::string vec(const Vec3& v) {
    // Nine significant digits bring a float back exactly when the JSON is read.
    char buf[96];
    std::snprintf(buf, sizeof buf, "[%.9g, %.9g, %.9g]", v.x, v.y, v.z);
    return buf;
}

std::string wheelJson(const char* name, float x, float z, float stiffness) {
    char buf[1024];
    // snprintf cuts off text beyond the buffer, which would leave broken JSON, so the buffer must
    // grow with this template. One stiffness serves both friction curves.
    std::snprintf(buf, sizeof buf, R"({ "name": "%s", "position": [%g, 0, %g], "components": [ { "type": "WheelCollider",
        "radius": 0.34, "mass": 20, "suspensionDistance": 0.25, "forceAppPointDistance": 0.15,
        "suspensionSpring": { "spring": 35000, "damper": 4000, "targetPosition": 0.5 },
        "forwardFriction": { "extremumSlip": 0.4, "extremumValue": 1, "asymptoteSlip": 0.8, "asymptoteValue": 0.5, "stiffness": %g },
        "sidewaysFriction": { "extremumSlip": 0.2, "extremumValue": 1, "asymptoteSlip": 0.5, "asymptoteValue": 0.75, "stiffness": %g } } ] })",
                  name, x, z, stiffness, stiffness);
    return buf;
}

}  // namespace

// The name is pasted in unescaped, so it must hold no quotes or backslashes. The front tyres get
// stiffness 1.2 and the rear 1.1.
std::string testCarJson(const std::string& name, const Vec3& position, const Vec3& rotation) {
    return R"({ "name": ")" + name + R"(", "position": )" + vec(position) + R"(, "rotation": )" + vec(rotation) +
           R"(, "components": [ { "type": "RigidBody", "mass": 1350, "angularDrag": 0.05,
               "automaticCenterOfMass": false, "localCenterOfMass": [0, -0.05, 0] } ],
             "children": [
               { "name": "Body", "position": [0, 0.35, 0], "components": [ { "type": "BoxCollider", "size": [1.8, 0.9, 4.2] } ] },
               )" + wheelJson("FL", -0.8f, 1.3f, 1.2f) + ",\n" + wheelJson("FR", 0.8f, 1.3f, 1.2f) + ",\n" +
           wheelJson("RL", -0.8f, -1.3f, 1.1f) + ",\n" + wheelJson("RR", 0.8f, -1.3f, 1.1f) + " ] }";
}

// The engine takes contentDir, so that member must stay declared before it. The time scale is
// static and is set back to 1 in case an earlier test changed it.
PhysicsTest::PhysicsTest()
    : contentDir((std::filesystem::temp_directory_path() / ("cs-physics-" + std::to_string(std::random_device{}()))).string()),
      engine(contentDir) {
    std::filesystem::create_directories(contentDir);
    registerPhysicsTestTypes();
    Time::setTimeScale(1.0f);
}

PhysicsTest::~PhysicsTest() {
    std::error_code ec;
    // The error_code form reports a failed delete without throwing, which matters in a destructor.
    std::filesystem::remove_all(contentDir, ec);
}

// The snippet follows the Hooks object and a comma, so it needs at least one object and no comma
// at either end.
Scene& PhysicsTest::load(const std::string& objectsJson) {
    const std::string text = R"({ "scene": "Test", "objects": [ { "name": "Hooks", "components": [ { "type": "StepHook" } ] }, )" +
                             objectsJson + " ] }";
    const bool ok = engine.scenes().loadSceneFromText(text, "Test");
    EXPECT_TRUE(ok) << "the test scene did not load:\n" << text;
    return scene();
}

void PhysicsTest::step(int count) {
    // No frame runs here, so pending starts are run by hand before the first step.
    scene().runStarts();
    for (int i = 0; i < count; ++i) scene().physicsStep(Time::kPhysicsStep);
}

SceneObject& PhysicsTest::object(const std::string& path) {
    SceneObject* o = scene().findIncludingInactive(path);
    EXPECT_NE(o, nullptr) << "no object " << path;
    return *o;
}

TestCar PhysicsTest::car(const std::string& name) {
    TestCar c;
    c.root = &object(name);
    c.body = c.root->getComponent<RigidBody>();
    const char* names[4] = {"FL", "FR", "RL", "RR"};
    for (int i = 0; i < 4; ++i) c.wheels[static_cast<size_t>(i)] = c.root->find(names[i])->getComponent<WheelCollider>();
    return c;
}

StepHook& PhysicsTest::hook() { return *object("Hooks").getComponent<StepHook>(); }

void meshGrid(MeshCollider& mesh, int cells, float size, float y, float bump) {
    std::vector<Vec3> vertices;
    std::vector<int> triangles;
    const float half = cells * size * 0.5f;
    for (int i = 0; i <= cells; ++i)
        for (int j = 0; j <= cells; ++j) {
            const float x = i * size - half, z = j * size - half;
            vertices.push_back({x, y + bump * std::sin(0.7f * x) * std::cos(0.5f * z), z});
        }
    for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j) {
            // Each row along z holds cells + 1 vertices, so b is the neighbour of a one cell
            // further in x. With 2 cells, i = 1 and j = 0 give a = 3 and b = 6.
            const int a = i * (cells + 1) + j, b = a + cells + 1;
            // Both triangles are wound so that the cross product of their edges points up (+y);
            // swapping two indices would turn one face down.
            triangles.insert(triangles.end(), {a, a + 1, b, b, a + 1, b + 1});
        }
    mesh.setMesh(std::move(vertices), std::move(triangles));
}

}  // namespace cs::test
