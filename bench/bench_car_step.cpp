// Cost of one whole car per physics step against Bullet's own ray-cast vehicle: a shipped car
// template (the Coupe, given the player's role) drives circles on the bumpy triangle-mesh ground of
// bench_physics for 60 simulated seconds, one frame per 0.02 s step with nothing else in the scene
// but the dashboard labels, so the time is everything the car costs: its input processing, drift
// assistance, drive train, speed label, wheel poses, sound and effects components, its four wheel
// colliders and its body. Then one btRaycastVehicle with the same chassis circles the same ground
// in a bare Bullet world. Runs alternate; the medians are reported.

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ComponentTypes.h"
#include "RaycastBaseline.h"
#include "core/audio/Audio.h"
#include "core/foundation/Log.h"
#include "core/physics/MeshCollider.h"
#include "core/physics/RigidBody.h"
#include "core/scene/Engine.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"
#include "vehicle/DriftController.h"

namespace {

using namespace bench;
using Clock = std::chrono::steady_clock;

constexpr int kSteps = 3000;  // 60 s at 0.02 s
constexpr int kRuns = 5;
constexpr const char* kCar = "templates/cars/Coupe.json";

struct CarRun {
    double seconds = 0;
    float speed = 0;  // m/s at the end
};

bool runCar(const Ground& ground, CarRun& out) {
    cs::Engine engine(COUNTERSTEER_CONTENT_DIR);
    // The dashboard labels the car writes its speed to, as on the gameplay canvas.
    const std::string scene = std::string(R"({"scene": "Bench", "objects": [
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [{"name": "Dashboard", "children": [
            {"name": "SpeedPanel", "children": [{"name": "SpeedText", "components": [{"type": "Text"}]},
                                                {"name": "SpeedTypeText", "components": [{"type": "Text"}]}]},
            {"name": "LapsPanel", "children": [{"name": "LapsText", "components": [{"type": "Text"}]}]}]}]},
        {"name": "Holder", "active": false, "children": [{"template": ")") + kCar + R"(", "name": "Car"}]}]})";
    if (!engine.scenes().loadSceneFromText(scene, "Bench")) return false;
    cs::Scene& s = *engine.activeScene();
    s.createObject("Ground").addComponent<cs::MeshCollider>().setMesh(ground.vertices, ground.triangles);
    cs::SceneObject& copy = s.instantiate(*s.findIncludingInactive("Holder/Car"));
    copy.transform().setPosition({0, 0.4f, 0});
    cs::DriftController& car = *copy.getComponent<cs::DriftController>();
    car.setPlayerCar();
    copy.setActive(true);
    // The car's steering at the same front-wheel angle as the ray-cast vehicle's.
    const float steer = kSteerDegrees / std::max(car.m_MaximumSteerAngle, 1.0f);
    auto drive = [&] {
        const float v = car.m_Rigidbody ? car.m_Rigidbody->velocity().magnitude() : 0.0f;
        car.verticalInput = v < kCruise ? 1.0f : 0.0f;
        car.InputTurn = steer;
        engine.frame(cs::Time::kPhysicsStep);
    };
    for (int i = 0; i < 100; ++i) drive();  // start, settle and get going before the clock runs
    const auto start = Clock::now();
    for (int i = 0; i < kSteps; ++i) drive();
    out.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    out.speed = car.m_Rigidbody ? car.m_Rigidbody->velocity().magnitude() : 0.0f;
    engine.scenes().activate(nullptr);
    return true;
}

}  // namespace

int main() {
    cs::Log::setMinimumLevel(cs::LogLevel::Warning);
    cs::registerComponentTypes();
    cs::AudioOptions silent;
    silent.output = cs::AudioOutput::Silent;
    cs::Audio::start(silent);

    const Ground ground = makeGround();
    std::vector<double> ours, theirs;
    float ourSpeed = 0, theirSpeed = 0;
    for (int run = 0; run < kRuns; ++run) {
        CarRun r;
        if (!runCar(ground, r)) {
            std::fprintf(stderr, "bench_car_step: the car template %s did not load\n", kCar);
            return 1;
        }
        ours.push_back(r.seconds);
        ourSpeed = r.speed;
        theirs.push_back(runRaycastVehicles(ground, {cs::Vec3{0, 0.6f, 0}}, kSteps, theirSpeed));
    }
    cs::Audio::stop();
    const double ourStep = median(ours) / kSteps * 1e6, theirStep = median(theirs) / kSteps * 1e6;
    std::printf("figure: car_step_us %.1f us\n", ourStep);
    std::printf("figure: car_step_raycast_vehicle_us %.1f us\n", theirStep);
    std::printf("figure: car_step_vs_raycast_ratio %.2f x\n", ourStep / theirStep);
    // A comparison is only fair while both cars actually drive.
    if (!(ourSpeed > 0.7f * kCruise && ourSpeed < 1.3f * kCruise) || !(theirSpeed > 0.8f * kCruise && theirSpeed < 1.2f * kCruise)) {
        std::fprintf(stderr, "bench_car_step: the cars did not cruise (ours %.2f m/s, Bullet's %.2f m/s)\n", ourSpeed, theirSpeed);
        return 1;
    }
    return 0;
}
