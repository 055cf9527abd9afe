// A whole lap of level 1 with the shipped gameplay scene and a car driven by a program that aims at
// the next route marker, as a player following the road would: the car's physics, the generated
// road and the route must work together for a lap to count.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ai/AINode.h"
#include "core/physics/Collider.h"
#include "core/physics/WheelCollider.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneObject.h"
#include "drive/DriveSession.h"
#include "level/Level.h"
#include "vehicle/DriftController.h"

namespace cs::test {
namespace {

using drive::Controls;
using drive::DriveSession;

constexpr float kMph = DriftController::kMph;

struct Lap {
    int markers = 0, passed = 0;
    int steps = 0, onRoad = 0;
    bool finite = true, backAtStart = false;
    bool hitSomething = false;  // lost more than 5 km/h in one step (a barrier)
    float worstDrop = 0;        // km/h
    int credited = 0;  // the car's own course progress at the end
    int laps = 0;      // laps the car counted after driving on over the finish line
    float seconds = 0;
};

/// Drives one lap of `level` with car `car`: marker after marker (reached within the level's
/// marker threshold), at the route's speed limits (capped at `cruiseKmh`), then back to the line.
Lap driveLap(int level, int car, float cruiseKmh) {
    Lap lap;
    std::string error;
    drive::SessionOptions options;
    options.scene = "Game";
    options.level = level;
    options.car = car;
    std::unique_ptr<DriveSession> s = DriveSession::open(COUNTERSTEER_CONTENT_DIR, options, error);
    EXPECT_NE(s, nullptr) << error;
    if (!s) return lap;

    Scene& scene = s->scene();
    SceneObject* route = scene.find("AIPath");
    SceneObject* road = scene.find("Road");
    SceneObject* finish = scene.find("TrackFinish");
    const Level* data = scene.findObjectOfType<Level>();
    EXPECT_TRUE(route && road && finish && data) << "level " << level << " has a route, a road and a finish line";
    if (!route || !road || !finish || !data) return lap;
    std::vector<AINode*> nodes;
    for (const auto& child : route->children()) nodes.push_back(child->getComponent<AINode>());
    lap.markers = static_cast<int>(nodes.size());
    // Where the computer drivers have a line of their own, nobody else drives by the route; a
    // player following it looks some 25 m ahead.
    const float threshold = scene.find("AILine") ? 25.0f : data->nextNodeThreshold;

    DriftController& c = s->car();
    drive::Steering steering(c);
    const Vec3 line = finish->transform().position();
    bool leftTheLine = false;
    for (int i = 0; i < 240 * 50; ++i) {
        const bool home = lap.passed == lap.markers;
        const Vec3 aim = home ? line : nodes[static_cast<size_t>(lap.passed)]->transform().position();
        const Vec3 p = s->position();
        const Vec3 to{aim.x - p.x, 0, aim.z - p.z};

        // Speed: the hint of the marker ahead once inside its distance, else the cruise.
        float limit = cruiseKmh;
        if (!home) {
            const NodeSettings& ns = nodes[static_cast<size_t>(lap.passed)]->nodeSettings;
            if (ns.speedLimit > 0 && to.magnitude() < ns.speedLimitDistance) limit = std::min(limit, ns.speedLimit / kMph * 3.6f);
        }
        Controls controls;
        controls.throttle = s->speedKmh() < limit;
        controls.brake = s->speedKmh() > limit + 8.0f;
        controls.steer = steering.update(*s, DriveSession::headingOf(to));
        const float before = s->speedKmh();
        s->step(controls);
        ++lap.steps;
        lap.worstDrop = std::max(lap.worstDrop, before - s->speedKmh());
        if (before - s->speedKmh() > 5.0f) lap.hitSomething = true;

        if (!s->position().isFinite() || !s->velocity().isFinite() || !std::isfinite(c.speedoffset) ||
            !std::isfinite(c.InputTurn) || !std::isfinite(c.Revs())) {
            lap.finite = false;
            break;
        }
        int wheelsOnRoad = 0;
        for (const Ref<WheelCollider>& w : c.m_WheelColliders) {
            WheelHit hit;
            if (w && w->GetGroundHit(hit) && hit.collider && &hit.collider->object() == road) ++wheelsOnRoad;
        }
        if (wheelsOnRoad == 4) ++lap.onRoad;

        const Vec3 q = s->position();
        const float d = Vec3{aim.x - q.x, 0, aim.z - q.z}.magnitude();
        if (!home && d < threshold) ++lap.passed;
        const float fromLine = Vec3{line.x - q.x, 0, line.z - q.z}.magnitude();
        if (fromLine > 50.0f) leftTheLine = true;
        if (home && leftTheLine && fromLine < 6.0f) {
            lap.backAtStart = true;
            break;
        }
    }
    lap.credited = c.checkPointsCompleted;
    lap.seconds = s->time();
    // On over the line, through the finish trigger, for the car's own lap count.
    const Vec3 beyond = line + finish->transform().forward() * 40.0f;
    for (int i = 0; lap.backAtStart && i < 100; ++i) {
        const Vec3 p = s->position();
        Controls controls;
        controls.throttle = s->speedKmh() < 60;
        controls.steer = steering.update(*s, DriveSession::headingOf(Vec3{beyond.x - p.x, 0, beyond.z - p.z}));
        s->step(controls);
    }
    lap.laps = c.lapsCompleted;
    return lap;
}

TEST(LapDrive, CarsFollowTheRouteRoundLevelOneOnTheirWheels) {
    // The starter car (automatic drift), the car without drift assistance and the four-wheel drive.
    for (int car : {0, 5, 6}) {
        SCOPED_TRACE("car " + std::to_string(car));
        const Lap lap = driveLap(1, car, 110.0f);
        ASSERT_GT(lap.markers, 10);
        EXPECT_TRUE(lap.finite) << "the car's state stayed a number";
        EXPECT_EQ(lap.passed, lap.markers) << "markers reached";
        EXPECT_TRUE(lap.backAtStart) << "back at the line after " << lap.seconds << " s";
        EXPECT_GE(lap.onRoad, 0.95 * lap.steps) << "all four wheels on the asphalt in " << lap.onRoad << " of " << lap.steps << " steps";
        EXPECT_GE(lap.credited, lap.markers - 3) << "the car's own progress keeps up, so the lap would count";
        EXPECT_EQ(lap.laps, 1) << "and the finish line counts it";
        EXPECT_FALSE(lap.hitSomething) << "a speed drop of " << lap.worstDrop << " km/h in one step";
    }
}

}  // namespace
}  // namespace cs::test
