// Every parking mission can be parked: the shipped parking level is loaded headless for each
// mission in turn, and a small controller drives a car along the mission's route
// (tests/game/level/parking_routes.txt, written with the level by tools/make_parking_level.py)
// through the player's own controls, forwards and backwards, waiting at a barrier until its arm
// is up. The mission must end parked, without a touch. Each run prints its time to park.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/physics/BoxCollider.h"
#include "core/prefs/PreferenceStore.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"
#include "drive/DriveSession.h"
#include "flow/GameManager.h"
#include "level/AutoBarrier.h"
#include "level/Game.h"
#include "level/ParkChecker.h"
#include "level/ParkingLot.h"
#include "level/SpawnPoint.h"
#include "vehicle/DriftController.h"

namespace cs {
namespace {

using drive::Controls;
using drive::DriveSession;

// A stretch driven in one direction. The car is brought to a stop between two runs, so a change
// from forwards to backwards starts from rest.
struct Run {
    bool reverse = false;
    bool gate = false;
    float gateX = 0, gateZ = 0, hold = 0;  // the barrier's line, and how far before it to wait
    std::vector<Vec3> points;               // the car's centre on the ground (y unused)
};

// The number picks the mission to load; the kind serves only as a label in the test output.
struct Route {
    int number = 0;
    std::string kind;
    std::vector<Run> runs;
};

// Reads the routes line by line: "mission" opens a route, "run" opens a run in the latest route,
// and another line is an "x z" point of the latest run. Lines that come before the heading they
// need are skipped.
std::vector<Route> loadRoutes() {
    std::ifstream in(COUNTERSTEER_PARKING_ROUTES);
    std::vector<Route> routes;
    std::string line;
    while (std::getline(in, line)) {
        // Empty lines and # comments carry no data; the first test also keeps line[0] from being
        // read on an empty line.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "mission") {
            routes.emplace_back();
            words >> routes.back().number >> routes.back().kind;
        } else if (first == "run" && !routes.empty()) {
            Run run;
            std::string direction, gate, hinge;
            words >> direction;
            run.reverse = direction == "reverse";
            // The extraction fails at the end of the line, so a run with nothing after its
            // direction has no gate.
            if (words >> gate && gate == "gate") {
                run.gate = true;
                // The hinge word is read only to step past it to the numbers.
                words >> hinge >> run.gateX >> run.gateZ >> run.hold;
            }
            routes.back().runs.push_back(run);
        } else if (!routes.empty() && !routes.back().runs.empty()) {
            // The first word was already taken from the stream, so it is the x and the next is the
            // z. std::stof throws on a word that is no number, so a misspelt keyword inside a run
            // does not pass unnoticed.
            const float x = std::stof(first);
            float z = 0;
            words >> z;
            routes.back().runs.back().points.push_back({x, 0, z});
        }
    }
    return routes;
}

// Height is left out because route points have y 0 while the car's position has its own.
float flatDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Both flags stay false when the session does not open, the mission is the wrong one or the car
// ends elsewhere; the note then tells which.
struct Outcome {
    bool parked = false;
    bool crashed = false;
    float seconds = 0;  // from the start to the park (or the end of the run)
    std::string note;
};

/// A barrier is open for a car that sets off now: resting up with time left, or nearly up.
bool barrierOpen(const AutoBarrier* barrier) {
    // A mission without a barrier, or one whose arm has stopped for good, never makes the car
    // wait.
    if (!barrier || barrier->stopped) return true;
    // The hinge reads 0 when up and 270 when down, so in the upward swing (dir 3) more than 335
    // means less than 25 degrees are left.
    const float z = barrier->pivot ? barrier->pivot->transform().localEulerAngles().z : 0.0f;
    // Resting up is not enough: with 1.2 s or less to go the arm could come down on a car that
    // sets off now.
    if (barrier->dir == 4) return barrier->waitTime - Time::timeSinceStart() > 1.2f;
    return barrier->dir == 3 && z > 335.0f;
}

// Opens a session on the mission and follows the runs point by point, one control step at a time.
// Parking or crashing changes the game state, which ends every loop through running(); the outcome
// is then read from that state.
Outcome driveMission(const Route& route, int car) {
    Outcome out;
    std::string error;
    drive::SessionOptions options;
    options.scene = "Game";
    options.level = 6;
    options.car = car;
    // The mission is chosen as the menu does it, through the stored number, so it has to be in the
    // preferences before the scene loads.
    options.prefs = {{"CurrentLevelIndex", route.number}};
    std::unique_ptr<DriveSession> s = DriveSession::open(COUNTERSTEER_CONTENT_DIR, options, error);
    if (!s) {
        out.note = error;
        return out;
    }
    GameManager* gm = GameManager::ins;
    // Checks that the game plays the number asked for. A number outside the lots is moved to the
    // nearest mission, which would otherwise be driven with the wrong route.
    if (!Game::ins || !Game::ins->isParkingMission() || Game::ins->getCurrentParkingLevelIndex() != route.number) {
        out.note = "not mission " + std::to_string(route.number);
        return out;
    }
    const AutoBarrier* barrier = s->scene().findObjectOfType<AutoBarrier>();
    drive::Steering steering(s->car());
    auto running = [&] { return gm->gameState == GameState::Running; };
    auto stop = [&](bool reversing) {
        // Ends at walking pace or below, or after 200 steps if the car will not slow down.
        for (int i = 0; i < 200 && running() && s->speedKmh() > 0.5f; ++i) {
            Controls c;
            (reversing ? c.throttle : c.brake) = true;
            s->step(c);
        }
        // A few steps without pedals let the car settle before the next run, which may go the
        // other way.
        for (int i = 0; i < 10 && running(); ++i) s->step({});
    };

    // One budget for the whole route and not per run, so a car stuck on the way ends the drive.
    // The steps spent in stop() are not counted.
    constexpr int kMaxSteps = 90 * 50;
    int steps = 0;
    for (size_t r = 0; r < route.runs.size() && running(); ++r) {
        const Run& run = route.runs[r];
        const bool last = r + 1 == route.runs.size();
        size_t target = 0;
        // Set once the car has decided to pass the barrier. It then ignores the arm for the rest
        // of the run, so it cannot stop halfway under it.
        bool committed = false;
        const Vec3 gateLine{run.gateX, 0, run.gateZ};
        const Vec3 approach = run.points.empty() ? Vec3{0, 0, 1} : (gateLine - run.points.front());
        // Fixed at the start of the run, pointing from the first point to the gate, so that
        // distances to the line keep their sign while the car moves.
        const Vec3 gateDir = Vec3{approach.x, 0, approach.z}.normalized();
        while (running() && steps++ < kMaxSteps) {
            const Vec3 p = s->position();
            while (target + 1 < run.points.size() && flatDistance(p, run.points[target]) < 2.2f) ++target;
            // The target moves on when the car is within 2.2 of a point, but stays on the last
            // one, whose end test is the stricter one below.
            const Vec3 end = run.points.back();
            // With a single point there is no last leg, so the car's own position stands in; the
            // passed-the-end test then cannot become true and only the distance ends the run.
            const Vec3 before = run.points.size() > 1 ? run.points[run.points.size() - 2] : p;
            const Vec3 endDir = Vec3{end.x - before.x, 0, end.z - before.z}.normalized();
            // The run also ends when the car has passed the end sideways of it. Going along +z to
            // z = 10, a car at z = 10.3 and 0.8 to the side is over 0.5 away, but the dot product
            // is -0.3. Without this it would turn back for the point.
            const bool atEnd = target + 1 == run.points.size() &&
                               (flatDistance(p, end) < 0.5f || Vec3::dot(Vec3{end.x - p.x, 0, end.z - p.z}, endDir) < 0);
            if (atEnd) break;
            const Vec3 aim = run.points[target];
            const Vec3 to{aim.x - p.x, 0, aim.z - p.z};
            const float left = flatDistance(p, end);
            // Speeds in km/h: 5 backwards, 11 forwards and 6 over the last 7 of distance, to
            // arrive slowly enough to stop.
            float limit = run.reverse ? 5.0f : (left < 7.0f ? 6.0f : 11.0f);

            bool hold = false;
            if (run.gate && !committed) {
                // Signed distance to the gate line: positive before it, negative once the car's
                // centre is over it.
                const float ahead = Vec3::dot(Vec3{gateLine.x - p.x, 0, gateLine.z - p.z}, gateDir);
                // Past the line there is nothing left to wait for, whatever the arm does. Before
                // it, the car commits only when nearly still, close to the line and with the arm
                // open. With hold = 4 it slows to 4 km/h from 10 before the line and waits from 5.
                if (ahead < 0) committed = true;
                else if (barrierOpen(barrier) && s->speedKmh() < 2.0f && ahead < run.hold + 1.0f) committed = true;
                else if (ahead < run.hold + 6.0f) limit = 4.0f;
                // Comes after the commit test, so a car that has just committed sets off in this
                // same step.
                if (!committed && ahead < run.hold + 1.0f) hold = true;
            }
            Controls c;
            if (hold) {
                // Released at a standstill, because a brake held on a stopped car drives it
                // backwards, as the reverse runs do on purpose.
                c.brake = s->speedKmh() > 0.3f;
            } else if (!run.reverse) {
                // Between the limit and 4 km/h above it neither pedal is pressed and the car
                // coasts, which keeps it from switching between throttle and brake at each step.
                c.throttle = s->speedKmh() < limit;
                c.brake = s->speedKmh() > limit + 4.0f;
                c.steer = steering.update(*s, DriveSession::headingOf(to));
            } else {
                // Backing up: the direction of travel is the tail's; steering the front wheels
                // right swings the tail to the driver's right.
                const float travel = s->yaw() + 180.0f;
                const float off = DriveSession::wrap180(DriveSession::headingOf(to) - travel);
                // A target to the right of the direction of travel gives a negative steer. With
                // yaw 0 the tail points to 180; a target at heading 190 gives off = 10 and a steer
                // of -0.4. Full lock comes at 25 degrees.
                c.steer = std::clamp(-off / 25.0f, -1.0f, 1.0f);
                // The pedals swap roles here: the brake drives the car backwards and the throttle
                // slows it.
                c.brake = s->speedKmh() < limit;
                c.throttle = s->speedKmh() > limit + 4.0f;
            }
            s->step(c);
        }
        // No stop after the last run: the car rolls on without pedals below, which can still carry
        // it into the spot.
        if (!last && running()) stop(run.reverse);
    }
    // Taken before that roll, so its steps are not part of the time.
    out.seconds = s->time();
    // Not parked on the way: a moment to roll to rest at the end of the route.
    for (int i = 0; i < 100 && running(); ++i) s->step({});
    // The roll may carry the game from the animation to the final state, so either one counts, for
    // a park as for a crash.
    out.parked = gm->gameState == GameState::LevelCompletedAnimation || gm->gameState == GameState::LevelCompleted;
    out.crashed = gm->gameState == GameState::LevelFailedAnimation || gm->gameState == GameState::LevelFailed;
    if (!out.parked && !out.crashed) {
        const ParkChecker* checker = s->car().getComponent<ParkChecker>();
        // The position and the number of spot contacts tell a near miss (1) from a car that never
        // reached the spot (0); -1 means that the car has no checker.
        out.note = "ended outside the spot at (" + std::to_string(s->position().x) + ", " + std::to_string(s->position().z) +
                   ") with " + std::to_string(checker ? checker->parkingSpots : -1) + " spot contacts";
    }
    if (out.crashed) {
        out.note = "crashed at (" + std::to_string(s->position().x) + ", " + std::to_string(s->position().z) + ")";
    }
    return out;
}

/// Drives every mission with car `car` (garage order) and prints its time to park per mission.
void parkEveryMission(int car) {
    const std::vector<Route> routes = loadRoutes();
    // Stops here when the routes are incomplete, as the figures below would otherwise cover fewer
    // missions without saying so.
    ASSERT_EQ(routes.size(), 30u) << "routes of every mission in " << COUNTERSTEER_PARKING_ROUTES;
    int clean = 0;
    float total = 0;
    for (const Route& route : routes) {
        SCOPED_TRACE("mission " + std::to_string(route.number) + " (" + route.kind + ")");
        const Outcome o = driveMission(route, car);
        EXPECT_TRUE(o.parked) << o.note;
        EXPECT_FALSE(o.crashed) << o.note;
        if (o.parked && !o.crashed) ++clean;
        // Missions that failed add their time too, so the total compares between runs only when
        // all of them are clean.
        total += o.seconds;
        const std::string name = "parking_car" + std::to_string(car) + "_mission_" + std::to_string(route.number);
        std::cout << "figure: " << name << "_seconds " << o.seconds << " s\n"
                  << "figure: " << name << "_clean " << (o.parked && !o.crashed ? 1 : 0) << " bool\n";
    }
    std::cout << "figure: parking_car" << car << "_missions_clean " << clean << " count\n"
              << "figure: parking_car" << car << "_missions_total_seconds " << total << " s\n";
}

// The starter car, the longest car (the pickup) and the widest (the wedge).
TEST(ParkingDrive, EveryMissionCanBeParkedWithoutATouchInTheStarterCar) { parkEveryMission(0); }
TEST(ParkingDrive, EveryMissionCanBeParkedWithoutATouchInTheLongestCar) { parkEveryMission(3); }
TEST(ParkingDrive, EveryMissionCanBeParkedWithoutATouchInTheWidestCar) { parkEveryMission(6); }

// Expects and returns null on failure, because a gtest assertion cannot leave a function that
// returns a value. Callers assert on the result before using the singletons.
std::unique_ptr<DriveSession> openMission(int number, int car = 0) {
    std::string error;
    drive::SessionOptions options;
    options.scene = "Game";
    options.level = 6;
    options.car = car;
    options.prefs = {{"CurrentLevelIndex", number}};
    std::unique_ptr<DriveSession> s = DriveSession::open(COUNTERSTEER_CONTENT_DIR, options, error);
    EXPECT_NE(s, nullptr) << error;
    return s;
}

TEST(ParkingDrive, TheParkingLevelHoldsThirtyMissionsInTwoChaptersOfFifteen) {
    std::unique_ptr<DriveSession> s = openMission(1);
    ASSERT_NE(s, nullptr);
    Game& game = *Game::ins;
    ASSERT_TRUE(game.isParkingMission());
    EXPECT_EQ(game.getParkingLevelCount(), 30);
    EXPECT_TRUE(game.isFreeRide()) << "no opponent, no countdown";
    SceneObject& level = *game.builtLevel;
    for (int chapter = 1; chapter <= 2; ++chapter) {
        SceneObject* c = level.find("Chapter" + std::to_string(chapter));
        ASSERT_NE(c, nullptr);
        // The true asks for inactive objects too; only the lot being played is active.
        EXPECT_EQ(c->getComponentsInChildren<ParkingLot>(true).size(), 15u);
    }
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE("mission " + std::to_string(i + 1));
        // Missions count from 1 and the lots from 0.
        SceneObject& lot = game.parkingLots[static_cast<size_t>(i)]->object();
        const SceneObject* start = lot.find("SpawnPoint");
        EXPECT_TRUE(start && start->getComponent<SpawnPoint>());
        int volumes = 0;
        for (BoxCollider* box : lot.getComponentsInChildren<BoxCollider>(true)) {
            if (box->object().compareTag("ParkingSpot")) {
                // The spot must let the car in, and everything else in the lot must be solid, or
                // driving through it would go unpunished.
                EXPECT_TRUE(box->isTrigger);
                ++volumes;
            } else {
                EXPECT_FALSE(box->isTrigger) << box->object().path() << ": only the spot is a trigger";
            }
        }
        EXPECT_EQ(volumes, 2) << "a spot is two volumes";
        EXPECT_EQ(lot.getComponentsInChildren<SpawnPoint>(true).size(), 1u);
    }
    const SceneObject* ground = level.find("Ground");
    ASSERT_NE(ground, nullptr);
    // Without the tag, touching the ground would count as a crash and fail the mission.
    EXPECT_TRUE(ground->compareTag("NoCrash"));
    for (const Ref<DriftController>& car : game.Cars) EXPECT_NE(car->getComponent<ParkChecker>(), nullptr) << car->object().name();
}

TEST(ParkingDrive, DrivingIntoAParkedCarFailsTheMission) {
    // Mission 3: a wide bay between parked cars; the car drives straight at the one on the left.
    std::unique_ptr<DriveSession> s = openMission(3);
    ASSERT_NE(s, nullptr);
    // Index 2 is the lot of mission 3.
    const Vec3 target = Game::ins->parkingLots[2]->object().find("Props/Car2")->transform().position();
    drive::Steering steering(s->car());
    // Ends as soon as the state leaves Running, with a step limit in case the car never reaches
    // its target.
    for (int i = 0; i < 20 * 50 && GameManager::ins->gameState == GameState::Running; ++i) {
        const Vec3 p = s->position();
        Controls c;
        // Held near 10 km/h, so a slow touch is enough to fail.
        c.throttle = s->speedKmh() < 10;
        c.steer = steering.update(*s, DriveSession::headingOf(Vec3{target.x - p.x, 0, target.z - p.z}));
        s->step(c);
    }
    EXPECT_EQ(GameManager::ins->gameState, GameState::LevelFailedAnimation);
    s->hold({}, 1.2f);
    EXPECT_EQ(GameManager::ins->gameState, GameState::LevelFailed);
    // The failed mission 3 must not have opened mission 4.
    EXPECT_EQ(Prefs::getInt("LevelUnlocked_L4", 0), 0);
}

TEST(ParkingDrive, TheLastMissionOfAChapterAndOfTheLevel) {
    struct Case {
        int mission;
        bool next;
    };
    // 15 closes the first chapter but has a successor; 30 has none. The keys checked are therefore
    // LevelUnlocked_L16 and LevelUnlocked_L31.
    for (const Case c : {Case{15, true}, Case{30, false}}) {
        SCOPED_TRACE("mission " + std::to_string(c.mission));
        std::unique_ptr<DriveSession> s = openMission(c.mission);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(Game::ins->nextParkingLevelAvailabile(), c.next);
        // Starts the completion directly in place of a park; what is tested is what follows it.
        GameManager::ins->OnLevelCompletedAnimation();
        s->hold({}, 1.2f);
        ASSERT_EQ(GameManager::ins->gameState, GameState::LevelCompleted);
        EXPECT_EQ(Prefs::getInt("LevelUnlocked_L" + std::to_string(c.mission + 1), 0), 1)
            << "mission 15 opens the first of the second chapter; the last opens one past the last lot";
        EXPECT_EQ(Prefs::getInt("LevelStars_L" + std::to_string(c.mission), 0), 3);
        SceneObject* button = GameManager::ins->levelEndWindow->find("NextLevelButton");
        ASSERT_NE(button, nullptr);
        // The unlock key is written in both cases, so the button cannot depend on that key alone:
        // it also needs a next lot.
        EXPECT_EQ(button->activeInHierarchy(), c.next);
    }
}

}  // namespace
}  // namespace cs
