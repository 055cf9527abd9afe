/*
 * Builds the rolling triangle ground and times Bullet's ray-cast vehicles circling on it. The
 * ground's plain vertex and index arrays are turned into a static Bullet mesh, on which one
 * vehicle is set up per start position. Each step feeds a vehicle's speed through the torque rule
 * into its rear wheels, then advances the shared world. Only that loop is timed, so building the
 * mesh and the vehicles does not count.
 */
#include "RaycastBaseline.h"

#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include "core/scene/Time.h"

namespace bench {

using Clock = std::chrono::steady_clock;

// The order matters: the run steers indices 0 and 1 and drives 2 and 3. Forward is +z.
const cs::Vec3 kWheelMounts[4] = {cs::Vec3{-0.8f, 0, 1.3f}, {0.8f, 0, 1.3f}, {-0.8f, 0, -1.3f}, {0.8f, 0, -1.3f}};

Ground makeGround() {
    Ground g;
    // 400 / 2 gives 200 cells a side, hence 201 vertices a side.
    const int n = static_cast<int>(kGroundSize / kCell);
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const float x = -kGroundSize / 2 + i * kCell, z = -kGroundSize / 2 + j * kCell;
            g.vertices.push_back({x, 0.15f * std::sin(x * 0.31f) * std::cos(z * 0.23f), z});
        }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Vertices were pushed with z running fastest, so the neighbour in +x lies n + 1
            // further on: cell (1, 0) has a = 201 and b = 402.
            const int a = i * (n + 1) + j, b = a + n + 1;
            // Both triangles wind so that their normals point up.
            g.triangles.insert(g.triangles.end(), {a, a + 1, b, b, a + 1, b + 1});
        }
    return g;
}

// Full 600 up to 12.5 m/s, then a linear fall: 200 at 13.5, zero from 14 upwards. It never brakes.
float cruiseTorque(float speed) { return std::clamp((kCruise - speed) * 400.0f, 0.0f, 600.0f); }

// Needs at least one start position, since the reported speed is read from the first car.
double runRaycastVehicles(const Ground& ground, const std::vector<cs::Vec3>& starts, int steps, float& speed) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -9.81f, 0));

    // Bullet's mesh array keeps pointers into these two buffers, so they must outlive the shape
    // and stay unresized.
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
    // Bullet multiplies by the chassis mass again, so each spring acts at 35000 N/m.
    tuning.m_suspensionStiffness = 35000.0f / kMass;  // per unit chassis mass, 1/s²
    tuning.m_suspensionCompression = 2.3f;
    tuning.m_suspensionDamping = 4.4f;
    tuning.m_maxSuspensionTravelCm = 25.0f;
    tuning.m_frictionSlip = 1.2f;
    tuning.m_maxSuspensionForce = 30000.0f;
    // Rest length so that a quarter of the weight compresses it to our target ride height.
    const float rest = 0.125f + kMass * 9.81f / 4 / 35000.0f;

    // The vehicle points at the body, so it is declared second and destroyed first.
    struct Car {
        std::unique_ptr<btRigidBody> body;
        std::unique_ptr<btRaycastVehicle> vehicle;
    };
    std::vector<Car> cars;
    for (const cs::Vec3& s : starts) {
        Car car;
        btRigidBody::btRigidBodyConstructionInfo info(kMass, nullptr, &compound, inertia);
        car.body = std::make_unique<btRigidBody>(info);
        // The 0.05 m drop here cancels the 0.05 m added to the wheel mounts, which therefore start
        // at exactly s.y.
        car.body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(s.x, s.y - 0.05f, s.z)));
        // A sleeping body would stop being simulated and make the run look cheaper.
        car.body->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(car.body.get());
        car.vehicle = std::make_unique<btRaycastVehicle>(tuning, car.body.get(), &raycaster);
        // Axis indices for right, up and forward: x, y, z.
        car.vehicle->setCoordinateSystem(0, 1, 2);
        for (size_t w = 0; w < 4; ++w) {
            const cs::Vec3& m = kWheelMounts[w];
            car.vehicle->addWheel(btVector3(m.x, m.y + 0.05f, m.z), btVector3(0, -1, 0), btVector3(-1, 0, 0), rest, kRadius, tuning,
                                  w < 2);
        }
        // As an action, the vehicle is updated by the world in every sub-step.
        world.addAction(car.vehicle.get());
        cars.push_back(std::move(car));
    }

    const auto start = Clock::now();
    for (int i = 0; i < steps; ++i) {
        for (Car& car : cars) {
            // Read once per step, so the force stays constant over the four sub-steps.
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
    // The world holds raw pointers and is destroyed after the cars and the ground body, so
    // everything is taken out first.
    for (Car& car : cars) {
        world.removeAction(car.vehicle.get());
        world.removeRigidBody(car.body.get());
    }
    world.removeRigidBody(&groundObject);
    return seconds;
}

}  // namespace bench
