// Cost of our wheel collider against Bullet's own ray-cast vehicle: two cars drive circles on a
// bumpy triangle-mesh ground for 60 simulated seconds, first as scene objects with four
// WheelColliders each (the whole physics step the game pays, including the scene sync and event
// gathering), then as the same chassis bodies with btRaycastVehicle in a bare Bullet world with the
// same ground and the same 4 × 0.005 s sub-steps. Prints the cost per 0.02 s step of each, their
// ratio, and the share of our step spent in the wheels.

#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/foundation/Log.h"
#include "core/physics/BoxCollider.h"
#include "core/physics/MeshCollider.h"
#include "core/physics/PhysicsWorld.h"
#include "core/physics/RigidBody.h"
#include "core/physics/WheelCollider.h"
#include "core/scene/Scene.h"
#include "core/scene/Time.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSteps = 3000;          // 60 s at 0.02 s
constexpr int kRuns = 5;              // alternating runs of each; the median is reported
constexpr float kGroundSize = 400.0f; // m
constexpr float kCell = 2.0f;         // m: 40,000 triangles
constexpr float kMass = 1350.0f;
constexpr float kRadius = 0.34f;
constexpr float kSteerDegrees = 8.0f;  // about an 18 m circle
constexpr float kCruise = 14.0f;       // m/s

struct Ground {
    std::vector<cs::Vec3> vertices;
    std::vector<int> triangles;
};

Ground makeGround() {
    Ground g;
    const int n = static_cast<int>(kGroundSize / kCell);
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const float x = -kGroundSize / 2 + i * kCell, z = -kGroundSize / 2 + j * kCell;
            g.vertices.push_back({x, 0.15f * std::sin(x * 0.31f) * std::cos(z * 0.23f), z});
        }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const int a = i * (n + 1) + j, b = a + n + 1;
            g.triangles.insert(g.triangles.end(), {a, a + 1, b, b, a + 1, b + 1});
        }
    return g;
}

const std::array<cs::Vec3, 2> kStarts = {cs::Vec3{-60, 0.6f, 0}, cs::Vec3{60, 0.6f, 0}};
const std::array<cs::Vec3, 4> kWheelMounts = {cs::Vec3{-0.8f, 0, 1.3f}, {0.8f, 0, 1.3f}, {-0.8f, 0, -1.3f}, {0.8f, 0, -1.3f}};

/// Rear-wheel torque that holds the cruise speed, N·m per wheel; the same for both vehicles.
float cruiseTorque(float speed) { return std::clamp((kCruise - speed) * 400.0f, 0.0f, 600.0f); }

// ---------------------------------------------------------------------------------------------
// Ours: a scene with the physics layer.

struct OurRun {
    double seconds = 0, wheelShare = 0;
    float speed = 0;  // of the first car at the end, m/s
};

OurRun runOurs(const Ground& ground) {
    cs::Scene scene("Bench");
    cs::SceneObject& g = scene.createObject("Ground");
    g.addComponent<cs::MeshCollider>().setMesh(ground.vertices, ground.triangles);
    struct Car {
        cs::RigidBody* body;
        std::array<cs::WheelCollider*, 4> wheels;
    };
    std::vector<Car> cars;
    for (size_t c = 0; c < kStarts.size(); ++c) {
        cs::SceneObject& root = scene.createObject("Car");
        root.transform().setPosition(kStarts[c]);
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

    const auto start = Clock::now();
    for (int i = 0; i < kSteps; ++i) {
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
    r.wheelShare = s.stepSeconds > 0 ? s.wheelSeconds / s.stepSeconds : 0;
    r.speed = cars[0].body->velocity().magnitude();
    return r;
}

// ---------------------------------------------------------------------------------------------
// Bullet's ray-cast vehicle on the same ground, chassis and sub-steps.

double runBullet(const Ground& ground, float& speed) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -9.81f, 0));

    std::vector<btScalar> verts;
    for (const cs::Vec3& v : ground.vertices) verts.insert(verts.end(), {v.x, v.y, v.z});
    std::vector<int> tris = ground.triangles;
    btTriangleIndexVertexArray mesh(static_cast<int>(tris.size() / 3), tris.data(), 3 * sizeof(int),
                                    static_cast<int>(ground.vertices.size()), verts.data(), 3 * sizeof(btScalar));
    btBvhTriangleMeshShape groundShape(&mesh, true, true);
    // A static rigid body: Bullet's vehicle ray caster only takes hits on rigid bodies.
    btRigidBody groundObject(btRigidBody::btRigidBodyConstructionInfo(0.0f, nullptr, &groundShape));
    world.addRigidBody(&groundObject);

    // The chassis as ours: a compound with the body box 0.4 m above the centre of mass.
    btBoxShape box(btVector3(0.9f, 0.45f, 2.1f));
    btCompoundShape compound;
    compound.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.4f, 0)), &box);
    btVector3 inertia;
    compound.calculateLocalInertia(kMass, inertia);
    btDefaultVehicleRaycaster raycaster(&world);
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = 35000.0f / kMass;  // per unit chassis mass, 1/s²
    tuning.m_suspensionCompression = 2.3f;
    tuning.m_suspensionDamping = 4.4f;
    tuning.m_maxSuspensionTravelCm = 25.0f;
    tuning.m_frictionSlip = 1.2f;
    tuning.m_maxSuspensionForce = 30000.0f;
    // Rest length so that a quarter of the weight compresses it to our target ride height.
    const float rest = 0.125f + kMass * 9.81f / 4 / 35000.0f;

    struct Car {
        std::unique_ptr<btRigidBody> body;
        std::unique_ptr<btRaycastVehicle> vehicle;
    };
    std::vector<Car> cars;
    for (const cs::Vec3& s : kStarts) {
        Car car;
        btRigidBody::btRigidBodyConstructionInfo info(kMass, nullptr, &compound, inertia);
        car.body = std::make_unique<btRigidBody>(info);
        car.body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(s.x, s.y - 0.05f, s.z)));
        car.body->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(car.body.get());
        car.vehicle = std::make_unique<btRaycastVehicle>(tuning, car.body.get(), &raycaster);
        car.vehicle->setCoordinateSystem(0, 1, 2);
        for (size_t w = 0; w < 4; ++w) {
            const cs::Vec3& m = kWheelMounts[w];
            car.vehicle->addWheel(btVector3(m.x, m.y + 0.05f, m.z), btVector3(0, -1, 0), btVector3(-1, 0, 0), rest, kRadius, tuning,
                                  w < 2);
        }
        world.addAction(car.vehicle.get());
        cars.push_back(std::move(car));
    }

    const auto start = Clock::now();
    for (int i = 0; i < kSteps; ++i) {
        for (Car& car : cars) {
            const float torque = cruiseTorque(car.body->getLinearVelocity().length());
            car.vehicle->setSteeringValue(kSteerDegrees * SIMD_PI / 180.0f, 0);
            car.vehicle->setSteeringValue(kSteerDegrees * SIMD_PI / 180.0f, 1);
            car.vehicle->applyEngineForce(torque / kRadius, 2);
            car.vehicle->applyEngineForce(torque / kRadius, 3);
        }
        world.stepSimulation(cs::Time::kPhysicsStep, 4, cs::Time::kPhysicsStep / 4);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    speed = cars[0].body->getLinearVelocity().length();
    for (Car& car : cars) {
        world.removeAction(car.vehicle.get());
        world.removeRigidBody(car.body.get());
    }
    world.removeRigidBody(&groundObject);
    return seconds;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    cs::Log::setMinimumLevel(cs::LogLevel::Warning);
    const Ground ground = makeGround();
    std::vector<double> ours, theirs, share;
    float ourSpeed = 0, theirSpeed = 0;
    for (int run = 0; run < kRuns; ++run) {
        const OurRun r = runOurs(ground);
        ours.push_back(r.seconds);
        share.push_back(r.wheelShare);
        ourSpeed = r.speed;
        theirs.push_back(runBullet(ground, theirSpeed));
    }
    const double ourStep = median(ours) / kSteps * 1e6, theirStep = median(theirs) / kSteps * 1e6;
    std::printf("figure: wheel_collider_step_cost %.1f us\n", ourStep);
    std::printf("figure: raycast_vehicle_step_cost %.1f us\n", theirStep);
    std::printf("figure: wheel_vs_raycast_cost_ratio %.2f x\n", ourStep / theirStep);
    std::printf("figure: wheel_collider_share_of_step %.0f %%\n", median(share) * 100.0);
    // A comparison is only fair while both kinds of car actually drive.
    if (!(ourSpeed > 0.8f * kCruise && ourSpeed < 1.2f * kCruise) || !(theirSpeed > 0.8f * kCruise && theirSpeed < 1.2f * kCruise)) {
        std::fprintf(stderr, "bench_physics: the cars did not cruise (ours %.2f m/s, Bullet's %.2f m/s)\n", ourSpeed, theirSpeed);
        return 1;
    }
    return 0;
}
