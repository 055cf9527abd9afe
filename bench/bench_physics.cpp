// Cost of our wheel collider against Bullet's own ray-cast vehicle: two cars drive circles on a
// bumpy triangle-mesh ground for 60 simulated seconds, first as scene objects with four
// WheelColliders each (the whole physics step the game pays, including the scene sync and event
// gathering), then as the same chassis bodies with btRaycastVehicle in a bare Bullet world with the
// same ground and the same 4 × 0.005 s sub-steps. Both are timed after their set-up (the ground's
// triangle tree is built before either clock starts). Prints the cost per 0.02 s step of each,
// their ratio, the share of our step spent in the wheels and our cost with every wheel ray cast
// through the whole world; then the same for 1, 8 and 32 cars.

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "RaycastBaseline.h"
#include "core/foundation/Log.h"
#include "core/physics/BoxCollider.h"
#include "core/physics/MeshCollider.h"
#include "core/physics/PhysicsWorld.h"
#include "core/physics/RigidBody.h"
#include "core/physics/WheelCollider.h"
#include "core/scene/Scene.h"
#include "core/scene/Time.h"

namespace {

using namespace bench;
using Clock = std::chrono::steady_clock;

constexpr int kSteps = 3000;          // 60 s at 0.02 s
constexpr int kRuns = 5;              // alternating runs of each; the median is reported
const std::vector<cs::Vec3> kStarts = {cs::Vec3{-60, 0.6f, 0}, cs::Vec3{60, 0.6f, 0}};

// ---------------------------------------------------------------------------------------------
// Ours: a scene with the physics layer.

struct OurRun {
    double seconds = 0, wheelShare = 0;
    float speed = 0;  // of the first car at the end, m/s
};

OurRun runOurs(const Ground& ground, const std::vector<cs::Vec3>& starts = kStarts, int steps = kSteps, bool wheelRegions = true) {
    cs::Scene scene("Bench");
    cs::SceneObject& g = scene.createObject("Ground");
    g.addComponent<cs::MeshCollider>().setMesh(ground.vertices, ground.triangles);
    struct Car {
        cs::RigidBody* body;
        std::array<cs::WheelCollider*, 4> wheels;
    };
    std::vector<Car> cars;
    for (size_t c = 0; c < starts.size(); ++c) {
        cs::SceneObject& root = scene.createObject("Car");
        root.transform().setPosition(starts[c]);
        Car car{};
        car.body = &root.addComponent<cs::RigidBody>();
        car.body->mass = kMass;
        car.body->automaticCenterOfMass = false;
        car.body->localCenterOfMass = {0, -0.05f, 0};
        cs::SceneObject& body = scene.createObject("Body", &root);
        body.transform().setLocalPosition({0, 0.35f, 0});
        body.addComponent<cs::BoxCollider>().size = {1.8f, 0.9f, 4.2f};
        for (size_t w = 0; w < 4; ++w) {
            cs::SceneObject& wo = scene.createObject("Wheel", &root);
            wo.transform().setLocalPosition(kWheelMounts[w]);
            car.wheels[w] = &wo.addComponent<cs::WheelCollider>();
        }
        cars.push_back(car);
    }
    scene.finishLoad();
    cs::PhysicsWorld& world = scene.system<cs::PhysicsWorld>();
    world.setWheelRegions(wheelRegions);
    // Set-up, untimed as Bullet's is: the first step builds the ground's triangle tree (Bullet's
    // vehicle world builds its tree when the shape is made, before its clock starts).
    scene.physicsStep(cs::Time::kPhysicsStep);
    const cs::PhysicsWorld::Stats setUp = world.stats();

    const auto start = Clock::now();
    for (int i = 0; i < steps; ++i) {
        for (Car& car : cars) {
            const float torque = cruiseTorque(car.body->velocity().magnitude());
            car.wheels[0]->steerAngle = car.wheels[1]->steerAngle = kSteerDegrees;
            car.wheels[2]->motorTorque = car.wheels[3]->motorTorque = torque;
        }
        scene.physicsStep(cs::Time::kPhysicsStep);
    }
    OurRun r;
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const cs::PhysicsWorld::Stats s = world.stats();
    const double stepSeconds = s.stepSeconds - setUp.stepSeconds, wheelSeconds = s.wheelSeconds - setUp.wheelSeconds;
    r.wheelShare = stepSeconds > 0 ? wheelSeconds / stepSeconds : 0;
    r.speed = cars[0].body->velocity().magnitude();
    return r;
}

// `count` cars on a grid 45 m apart, each circling on its own patch of the ground.
std::vector<cs::Vec3> grid(int count) {
    std::vector<cs::Vec3> starts;
    const int columns = count >= 8 ? 8 : count;
    for (int c = 0; c < count; ++c) {
        const int col = c % columns, row = c / columns;
        starts.push_back({(static_cast<float>(col) - 0.5f * static_cast<float>(columns - 1)) * 45.0f, 0.6f,
                          (static_cast<float>(row) - 1.5f) * 45.0f});
    }
    return starts;
}

}  // namespace

int main() {
    cs::Log::setMinimumLevel(cs::LogLevel::Warning);
    const Ground ground = makeGround();
    std::vector<double> ours, theirs, share, worldRays;
    float ourSpeed = 0, theirSpeed = 0;
    for (int run = 0; run < kRuns; ++run) {
        const OurRun r = runOurs(ground);
        ours.push_back(r.seconds);
        share.push_back(r.wheelShare);
        ourSpeed = r.speed;
        theirs.push_back(runRaycastVehicles(ground, kStarts, kSteps, theirSpeed));
        worldRays.push_back(runOurs(ground, kStarts, kSteps, false).seconds);
    }
    const double ourStep = median(ours) / kSteps * 1e6, theirStep = median(theirs) / kSteps * 1e6;
    std::printf("figure: wheel_collider_step_cost %.1f us\n", ourStep);
    std::printf("figure: raycast_vehicle_step_cost %.1f us\n", theirStep);
    std::printf("figure: wheel_vs_raycast_cost_ratio %.2f x\n", ourStep / theirStep);
    std::printf("figure: wheel_collider_share_of_step %.0f %%\n", median(share) * 100.0);
    // The same with every wheel ray cast through the whole world instead of the geometry each
    // wheel keeps from around its ray.
    std::printf("figure: wheel_collider_step_cost_world_rays %.1f us\n", median(worldRays) / kSteps * 1e6);
    // How the cost grows with the number of cars, both sides timed after their set-up.
    constexpr int kScaleSteps = 1000, kScaleRuns = 3;
    for (int count : {1, 8, 32}) {
        const std::vector<cs::Vec3> starts = grid(count);
        std::vector<double> o, t;
        float unused = 0;
        for (int run = 0; run < kScaleRuns; ++run) {
            o.push_back(runOurs(ground, starts, kScaleSteps).seconds);
            t.push_back(runRaycastVehicles(ground, starts, kScaleSteps, unused));
        }
        const double oStep = median(o) / kScaleSteps * 1e6, tStep = median(t) / kScaleSteps * 1e6;
        std::printf("figure: wheel_collider_step_cost_%dcars %.1f us\n", count, oStep);
        std::printf("figure: raycast_vehicle_step_cost_%dcars %.1f us\n", count, tStep);
        std::printf("figure: wheel_vs_raycast_cost_ratio_%dcars %.2f x\n", count, oStep / tStep);
    }
    // A comparison is only fair while both kinds of car actually drive.
    if (!(ourSpeed > 0.8f * kCruise && ourSpeed < 1.2f * kCruise) || !(theirSpeed > 0.8f * kCruise && theirSpeed < 1.2f * kCruise)) {
        std::fprintf(stderr, "bench_physics: the cars did not cruise (ours %.2f m/s, Bullet's %.2f m/s)\n", ourSpeed, theirSpeed);
        return 1;
    }
    return 0;
}
