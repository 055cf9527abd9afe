// The computer driver's decisions, one driving step at a time: an opponent car on flat ground with
// a short route ahead of it, its speed set directly, the driving step called by the test.

#include <cmath>
#include <string>
#include <vector>

#include "ai/AICar.h"
#include "ai/AINode.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"
#include "game/vehicle/DriveScene.h"

namespace cs::test {
namespace {

// A point of the route on the ground plane. `settings` is pasted unquoted into the scene text, so
// it must be a valid JSON object.
struct Marker {
    float x, z;
    std::string settings = "{}";
};

// Builds the AIPath object as scene text. It opens with a comma, so it fits only after another
// object in a JSON list. The markers keep the order of the vector, and the tests count them from
// 1.
std::string route(const std::vector<Marker>& markers) {
    std::string out = R"(, {"name": "AIPath", "components": [{"type": "AIPath"}], "children": [)";
    for (size_t i = 0; i < markers.size(); ++i) {
        const Marker& m = markers[i];
        out += (i ? "," : "") + std::string(R"({"name": "M", "position": [)") + std::to_string(m.x) + ", 0.5, " +
               std::to_string(m.z) + R"(], "components": [{"type": "AINode", "nodeSettings": )" + m.settings + "}]}";
    }
    return out + "]}";
}

// Sets up one opponent per drive() call and lets a test read and change its state between driving
// steps. The next drive() replaces car_, so settings made on an earlier driver do not carry over
// and have to be made again.
class Driver : public DriveScene {
protected:
    /// An opponent at the origin facing +z with `markers` as its route.
    AICar& drive(const std::vector<Marker>& markers) {
        car_ = &spawn("Hatch.json", false, 0, route(markers));
        // Spin left from spawning would turn the car, and with it the direction to the marker that
        // the steering is judged by.
        car_->m_Rigidbody->setAngularVelocity({});
        return *car_->aiCar;
    }
    DriftController& car() { return *car_; }
    // kMph turns the body's speed into mph, hence the division here.
    void at(float mph) { setSpeed(*car_, mph / DriftController::kMph); }
    float mph() const { return car_->getCurrentSpeed(); }
    // `number` runs from 1 to the length of the route; the object found is used without a check.
    AINode* marker(int number) { return scene().find("AIPath/" + std::to_string(number))->getComponent<AINode>(); }

private:
    DriftController* car_ = nullptr;
};

TEST_F(Driver, SpeedLimitBrakesHardCloseToTheMarkerAndLetsGoBelowTheBand) {
    struct Row {
        float limit, recklessness, speed, distance;
        bool hardBrake;  // the next step brakes in the hard-brake window
    };
    // The rows fit a limit multiplied by recklessness. 60 x 1.5 is 90, so 62 mph is well below it,
    // while 60 x 0.8 is 48, so 50 mph is already over. With recklessness 1 the band runs from 54
    // to 60 mph, which is why 57 and 50 stand for inside and below.
    const Row rows[] = {
        {60, 1, 62, 25, true},     // over the limit and within 30 m
        {60, 1, 60, 25, true},     // at the limit counts
        {60, 1, 62, 35, false},    // over, but not yet within 30 m
        {60, 1, 57, 25, false},    // inside the 0.9 band: neither brakes nor lets go
        {60, 1, 50, 25, false},    // below the band
        {60, 1.5f, 62, 25, false}, // a reckless driver carries more speed
        {60, 0.8f, 50, 25, true},  // a careful one brakes earlier
        {0, 1, 90, 25, false},     // no limit
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "limit " << r.limit << " x" << r.recklessness << " at " << r.speed
                                        << " mph, " << r.distance << " m");
        // The limit's own distance of 40 m is longer than any row's 25 or 35 m, so the result
        // turns on the 30 m hard-brake range and not on the limit being out of reach.
        AICar& d = drive({{0, r.distance, R"({"speedLimit": )" + std::to_string(r.limit) + R"(, "speedLimitDistance": 40})"},
                          {0, r.distance + 60}});
        d.setRecklessness(r.recklessness);
        at(r.speed);
        d.nextNode();
        // brakeTime is the moment the window ends, so the car is braking for as long as it lies
        // ahead of the clock.
        EXPECT_EQ(d.brakeTime > Time::time(), r.hardBrake);
        if (!r.hardBrake) {
            EXPECT_GT(d.acc, 0.0f) << "outside the brake window the throttle stays on";
            continue;
        }
        // Read after the first step, which opened the window, so the ratio covers the second step
        // alone: 62 mph would become 61.38.
        const float before = mph();
        d.nextNode();
        EXPECT_FLOAT_EQ(d.dcc, -1);
        EXPECT_FLOAT_EQ(d.acc, 0);
        EXPECT_NEAR(mph(), before * 0.99f, 0.01f) << "the window also slows the body itself";
    }
}

// One step at 16 m takes 60 mph to 59.1. The tolerance of 0.05 tells this factor from the 0.99 of
// the hard-brake window, which would leave 59.4.
TEST_F(Driver, CloseToALimitedMarkerTheBodyIsSlowedAtOnce) {
    AICar& d = drive({{0, 16, R"({"speedLimit": 40, "speedLimitDistance": 40})"}, {0, 80}});
    at(60);
    d.nextNode();
    EXPECT_NEAR(mph(), 60 * 0.985f, 0.05f);
}

TEST_F(Driver, DecelerationIsFullBrakeBelowNinetyMetresAndLightFromThere) {
    AICar& d = drive({{0, 40}, {0, 100}});
    for (const auto& [distance, dcc] : {std::pair{10.0f, -1.0f}, {89.9f, -1.0f}, {90.0f, -0.1f}, {300.0f, -0.1f}}) {
        // Put back to full throttle for each distance, so the zero below has to come from this
        // call. The pair 89.9 and 90.0 pins the side of the boundary that 90 belongs to.
        d.acc = 1;
        d.OnStartDeceleration(distance);
        EXPECT_FLOAT_EQ(d.dcc, dcc) << distance << " m";
        EXPECT_FLOAT_EQ(d.acc, 0);
    }
}

TEST_F(Driver, SharpTurnsTapTheHandBrakeUnlessTheMarkerHasNoLimit) {
    // A marker well to the right at 50 mph: past the automatic hand brake's 40 mph.
    for (const float limit : {0.0f, 80.0f}) {
        SCOPED_TRACE(testing::Message() << "limit " << limit);
        // The marker lies 45 degrees to the right and about 35 m away, inside the 40 m limit
        // distance. At 50 mph the car is well under the limit of 80, so the hand brake comes from
        // the turn and not from speeding.
        AICar& d = drive({{25, 25, R"({"speedLimit": )" + std::to_string(limit) + R"(, "speedLimitDistance": 40})"}, {50, 60}});
        at(50);
        d.nextNode();
        if (limit == 0) {
            EXPECT_FALSE(d.hb) << "no limit cancels the tap";
            EXPECT_FLOAT_EQ(d.acc, 1) << "and gives full throttle whatever the turn";
        } else {
            EXPECT_TRUE(d.hb);
            // The tap is stored as an end time, 0.05 s from now, much shorter than a hand brake a
            // marker asks for.
            EXPECT_NEAR(d.nodeHandBrakeTime, Time::time() + 0.05f, 1e-4f) << "a tap";
            EXPECT_FALSE(d.canHandbrake);
            EXPECT_GE(d.acc, 0.1f);
        }
    }
}

// A bend well under the marker's limit: the Part's driver lifts whatever its speed; on a level of
// long sweeping bends the lift only starts near the limit, so the curve is driven on the throttle.
TEST_F(Driver, ALevelOfLongBendsLiftsOnlyNearTheLimit) {
    struct Case {
        float from, mph;
        bool fullThrottle;
    };
    // 50 and 78 mph lie on either side of 0.7 of the 80 mph limit, which is 56. With 0 the same 50
    // mph already lifts, so the first two rows differ in bendThrottleFrom alone.
    const Case cases[] = {{0, 50, false}, {0.7f, 50, true}, {0.7f, 78, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " at " << c.mph << " mph");
        AICar& d = drive({{12, 45, R"({"speedLimit": 80, "speedLimitDistance": 40})"}, {30, 90}});
        // Set after drive(), which brings in a new driver, and before the step that reads it.
        d.bendThrottleFrom = c.from;
        at(c.mph);
        d.nextNode();
        if (c.fullThrottle) EXPECT_FLOAT_EQ(d.acc, 1);
        else EXPECT_LT(d.acc, 0.6f);
    }
}

TEST_F(Driver, AMarkerHandBrakeHoldsWhileCloseAndFast) {
    const std::string hint = R"({"speedLimit": 90, "speedLimitDistance": 40, "handBrake": true,
                                 "handBrakeDistance": 20, "handBrakeDuration": 0.4})";
    struct Row {
        float distance, speed;
        bool pulled;
    };
    // The second row fails on distance alone (25 m against the marker's 20) and the third on speed
    // alone, so each condition is shown to be needed.
    for (const Row& r : {Row{15, 30, true}, Row{25, 30, false}, Row{15, 8, false}}) {
        SCOPED_TRACE(testing::Message() << r.distance << " m at " << r.speed << " mph");
        AICar& d = drive({{0, r.distance, hint}, {0, r.distance + 60}});
        at(r.speed);
        d.nextNode();
        EXPECT_EQ(d.hb, r.pulled);
        if (!r.pulled) continue;
        // The 0.4 s is the handBrakeDuration written in the marker's settings.
        EXPECT_NEAR(d.nodeHandBrakeTime, Time::time() + 0.4f, 1e-4f);
        // No engine frame runs between these calls, so the car stays within the marker's distance
        // and the pull should hold on every one.
        for (int i = 0; i < 3; ++i) {
            d.nextNode();
            EXPECT_TRUE(d.hb) << "set again at the end of every step";
        }
    }
}

TEST_F(Driver, MarkersAreSkippedOrReachedAheadOfTheCar) {
    struct Row {
        std::vector<Marker> markers;
        int current;  // the marker aimed at after one step
        const char* why;
    };
    // In the first row marker 1 is 42.7 m away and marker 2 is 40 m dead ahead, so the first is
    // dropped before it is reached. In the last three rows marker 1 is 8 m away and counts as
    // reached; what follows depends on where the next one lies.
    const Row rows[] = {
        {{{15, 40}, {0, 40}, {0, 100}}, 2, "the next marker is as close and straight ahead: skipped to"},
        {{{15, 40}, {8, 40}, {0, 100}}, 1, "the next marker is off to the side: not skipped"},
        {{{0, 8}, {10, 60}, {0, 120}}, 2, "within the threshold: on to the next"},
        {{{0, 8}, {0, 13}, {0, 80}}, 3, "the next is close too and straight ahead: once more"},
        {{{0, 8}, {5, 13}, {20, 50}}, 2, "the one after that is off to the side: only one"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        AICar& d = drive(r.markers);
        at(30);
        const int before = car().checkPointsCompleted;
        d.nextNode();
        // Stops the test here on a missing marker, since the next line reads through it.
        ASSERT_TRUE(car().currentNode);
        EXPECT_EQ(car().currentNode->number, r.current);
        // Ending on marker 3 means two were passed, so the count rises by 2; a skipped marker
        // counts like a reached one.
        EXPECT_EQ(car().checkPointsCompleted, before + r.current - 1) << "every marker passed is counted";
    }
}

TEST_F(Driver, SteeringAccumulatorsGrowTowardsTheMarkerAndUnwindTwiceAsFast) {
    for (const float side : {1.0f, -1.0f}) {
        SCOPED_TRACE(side > 0 ? "marker to the right" : "marker to the left");
        AICar& d = drive({{side * 10, 40}, {side * 20, 100}});
        // Both accumulators start half wound, `left` below zero and `right` above, so a single
        // step shows one growing and the other unwinding.
        d.left = -0.5f;
        d.right = 0.5f;
        at(30);
        d.nextNode();
        // Taken from the direction the step itself stored. With x at 0.24, k is 0.48, and a step
        // of 0.02 s moves `right` from 0.5 to 0.5096 and `left` from -0.5 to -0.4808. The min and
        // max below keep an unwinding side from crossing zero.
        const float k = std::min(1.0f, 2 * std::fabs(d.angleVector.x));
        const float dt = Time::deltaTime();
        // With k near zero neither accumulator would move enough to tell growth from unwinding,
        // and the checks would prove nothing.
        ASSERT_GT(k, 0.1f);
        if (side > 0) {
            EXPECT_NEAR(d.right, 0.5f + k * dt, 1e-5f);
            EXPECT_NEAR(d.left, std::min(0.0f, -0.5f + 2 * k * dt), 1e-5f);
            EXPECT_TRUE(d.isTurningRight);
        } else {
            EXPECT_NEAR(d.left, -0.5f - k * dt, 1e-5f);
            EXPECT_NEAR(d.right, std::max(0.0f, 0.5f - 2 * k * dt), 1e-5f);
            EXPECT_TRUE(d.isTurningLeft);
        }
    }
}

TEST_F(Driver, SteeringIsCalmerWhenSlowAndForFarMarkers) {
    struct Row {
        float speed, distance, factor;
    };
    // The first three rows change the speed at 40 m, the last three the distance at 30 mph; the
    // row they share has factor 1, so each effect is seen by itself.
    for (const Row& r : {Row{5, 40, 0.5f}, Row{15, 40, 0.8f}, Row{30, 40, 1}, Row{30, 60, 0.5f}, Row{30, 100, 0.3f}}) {
        SCOPED_TRACE(testing::Message() << r.speed << " mph, " << r.distance << " m");
        AICar& d = drive({{6, r.distance}, {6, r.distance + 80}});
        at(r.speed);
        d.nextNode();
        // The direction to the marker as seen from the car, as a unit vector, so x is the share to
        // the side. For a marker at 6, 40 it is about 0.148, and at 5 mph half of that, 0.074, is
        // expected. The car has not moved, as no engine frame has run since the step.
        const Vec3 aim = car().transform().inverseTransformPoint(marker(1)->transform().position()).normalized();
        EXPECT_NEAR(d.angleVector.x, aim.x * r.factor, 2e-3f);
    }
}

TEST_F(Driver, OnTheLastLapTheSteeringIsHeldNearTheLastMarker) {
    for (const bool lastLap : {true, false}) {
        SCOPED_TRACE(lastLap ? "last lap" : "a lap to go");
        // The last marker is about 14 m away and off to the right, so a driver free to steer would
        // change the accumulators. The first lies behind the car, which is why currentNode is set
        // by hand.
        AICar& d = drive({{0, -30}, {6, 13}});
        car().currentNode = marker(2);
        car().totalLaps = 2;
        // One of two laps done means the car is on its last.
        car().lapsCompleted = lastLap ? 1 : 0;
        d.left = -0.2f;
        d.right = 0.3f;
        at(30);
        d.nextNode();
        // Exact comparison is meant here: held steering is left untouched, while with a lap to go
        // at least one of the two has to change.
        EXPECT_EQ(d.left == -0.2f && d.right == 0.3f, lastLap);
    }
}

TEST_F(Driver, AStuckCarIsPutBackOnTheRoute) {
    struct Row {
        int from, to;  // marker aimed at, marker respawned on
    };
    // A car goes back to the marker before the one it was heading for; with marker 1 there is none
    // before it, and it is put on marker 2.
    for (const Row& r : {Row{3, 2}, Row{1, 2}}) {
        SCOPED_TRACE(testing::Message() << "stuck heading for marker " << r.from);
        AICar& d = drive({{0, 40}, {20, 80}, {20, 140}});
        car().currentNode = marker(r.from);
        const int passed = car().checkPointsCompleted;
        at(0);
        d.left = -0.9f;  // stuck on full lock against a barrier
        // One and a half steps short of the limit. With steps of 0.02 s the timer goes from 2.97
        // to 2.99 and then to 3.01, so the first step must not respawn and the second must, with
        // no rounding doubt at exactly 3.
        d.stuckTimer = AICar::kStuckSeconds - 1.5f * Time::deltaTime();
        d.nextNode();
        EXPECT_EQ(d.getRespawnCount(), 0) << "3 s are not yet more than 3 s";
        d.nextNode();
        EXPECT_EQ(d.getRespawnCount(), 1);
        EXPECT_EQ(d.stuckTimer, 0);
        ASSERT_EQ(car().currentNode.get(), marker(r.to));
        const Transform& pose = marker(r.to)->transform();
        // The car is set 0.3 below the marker, which route() places at a height of 0.5.
        EXPECT_LT(Vec3::distance(car().transform().position(), pose.position() - Vec3{0, 0.3f, 0}), 1e-3f);
        EXPECT_LT(Quat::angle(car().transform().rotation(), pose.rotation()), 0.01f);
        EXPECT_FLOAT_EQ(d.dcc, -1);
        // The two accumulators add up to the net steering, so the -0.9 set above must be gone.
        EXPECT_EQ(d.left + d.right, 0) << "put back with straight wheels";
        EXPECT_EQ(car().checkPointsCompleted, passed) << "a respawn counts no marker";
    }
}

// The last marker of the last lap holds the steering: a car stuck there on full lock and put back
// one marker short of it must run straight on for the line, not drive the same circle again.
TEST_F(Driver, ACarStuckNearTheLastMarkerRunsStraightForTheLineOnceRespawned) {
    AICar& d = drive({{0, 30}, {0, 40}});
    car().totalLaps = 2;
    car().lapsCompleted = 1;
    car().currentNode = marker(2);
    d.left = -0.9f;  // against the barrier on full lock
    at(0);
    // Exactly at the limit, so the first step takes the timer past it and respawns the car.
    d.stuckTimer = AICar::kStuckSeconds;
    for (int i = 0; i < 250; ++i) {  // 5 s
        d.nextNode();
        // nextNode() only decides; the frame moves the body by one physics step, so both are
        // needed for the car to get anywhere.
        engine.frame(Time::kPhysicsStep);
    }
    // The 5 s run is longer than the 3 s it takes to count as stuck, so a car that went back to
    // the barrier would have time for a second respawn.
    EXPECT_EQ(d.getRespawnCount(), 1);
    const Vec3 p = car().transform().position();
    EXPECT_GT(p.z, 45) << "past the last marker, on for the line";
    EXPECT_LT(std::fabs(p.x), 2) << "straight on";
}

TEST_F(Driver, OnlyTheFasterCarBrakesAfterACollision) {
    AICar& d = drive({{0, 40}, {0, 100}});
    SceneObject& other = scene().instantiate(car().object());
    // Ten metres to the side keeps the two cars from really touching, so the collisions are just
    // the ones the test hands over.
    other.transform().setPosition({10, 0.5f, 0});
    DriftController& rival = *other.getComponent<DriftController>();
    rival.setAICar();
    other.setActive(true);
    frames(2);
    struct Row {
        float mine, theirs;
        bool brakes;
    };
    for (const Row& r : {Row{60, 40, true}, Row{40, 60, false}, Row{40, 40, false}}) {
        SCOPED_TRACE(testing::Message() << r.mine << " mph into " << r.theirs);
        // Cleared for every row, or the window opened by the first would make the later ones look
        // as if they braked too.
        d.brakeTime = 0;
        at(r.mine);
        rival.m_Rigidbody->setVelocity(Vec3{0, 0, r.theirs / DriftController::kMph});
        Collision hit;
        hit.object = &other;
        hit.collider = nullptr;
        d.OnCollisionEnter(hit);
        // Asks for a window of more than 0.9 s from now, so a brief brake would not pass. Equal
        // speeds belong to the rows that do not brake.
        EXPECT_EQ(d.brakeTime > Time::time() + 0.9f, r.brakes);
    }
    // The same 60 mph that braked against a slower car, now against the ground: brakeTime must
    // stay exactly as set.
    Collision wall;
    wall.object = scene().find("Ground");
    at(60);
    d.brakeTime = 0;
    d.OnCollisionEnter(wall);
    EXPECT_EQ(d.brakeTime, 0) << "only cars count";
}

TEST_F(Driver, LapsCountAtTheFinishWithAtMostThreeMarkersMissed) {
    struct Row {
        int passed, lapsBefore;
        bool counted, finished;
    };
    // With 20 markers, 17 passed is three missed and the lap counts; 16 is four missed and it does
    // not. The last row crosses with two laps done, so the third completes the race.
    for (const Row& r : {Row{16, 0, false, false}, Row{17, 0, true, false}, Row{20, 2, true, true}}) {
        SCOPED_TRACE(testing::Message() << r.passed << " of 20 markers, lap " << r.lapsBefore + 1 << " of 3");
        AICar& d = drive({{0, 40}, {0, 100}, {0, 160}});
        // Set by hand, so the route needs only three real markers while the rule is tested on a
        // total of 20.
        car().totalCheckPoints = 20;
        car().totalLaps = 3;
        car().lapsCompleted = r.lapsBefore;
        car().checkPointsCompleted = r.passed;
        car().currentNode = marker(3);
        d.OnTrackFinish();
        EXPECT_EQ(car().lapsCompleted, r.lapsBefore + (r.counted ? 1 : 0));
        EXPECT_EQ(car().trackCompleted, r.finished);
        if (r.counted && !r.finished) {
            EXPECT_EQ(car().currentNode.get(), marker(1)) << "the next lap starts at marker 1";
            // The count restarts at 1 and not 0, because the crossing already counts marker 1 of
            // the new lap.
            EXPECT_EQ(car().checkPointsCompleted, 1);
        }
        if (r.finished) {
            d.OnTrackFinish();
            EXPECT_EQ(car().lapsCompleted, 3) << "a finished car counts no more crossings";
            // Given speed again so that there is something to brake; a finished car must answer
            // with full brake even with the route still there.
            at(30);
            d.nextNode();
            EXPECT_FLOAT_EQ(d.acc, 0);
            EXPECT_FLOAT_EQ(d.dcc, -1) << "a finished car brakes to rest";
        }
    }
}

}  // namespace
}  // namespace cs::test
