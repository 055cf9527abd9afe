// The lap chart: the recorder's laps (distance from the line across the markers' wrap, laps split at
// the line, the best kept), the sector comparison, the drift angle, and the chart of the shipped
// level end window after a race.

#include <cmath>
#include <filesystem>

#include "core/input/Input.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneManager.h"
#include "core/ui/Button.h"
#include "core/ui/Plot.h"
#include "flow/BackNavigation.h"
#include "flow/GameManager.h"
#include "game/GameScene.h"
#include "level/Game.h"
#include "level/LapChart.h"
#include "level/LapRecorder.h"
#include "level/LapSectors.h"
#include "level/Timer.h"
#include "vehicle/DriftController.h"

namespace cs::test {
namespace {

// A 100 x 100 m square, 400 m round, its first marker at the origin.
RouteLoop square() { return RouteLoop({{0, 0, 0}, {0, 0, 100}, {100, 0, 100}, {100, 0, 0}}); }

Vec3 onSquare(float along) {
    const float d = std::fmod(std::fmod(along, 400.0f) + 400.0f, 400.0f);
    if (d < 100) return {0, 0, d};
    if (d < 200) return {d - 100, 0, 100};
    if (d < 300) return {100, 0, 300 - d};
    return {400 - d, 0, 0};
}

/// A lap of `length` m driven at `speed(d)` m/s, sampled every 0.1 s as the recorder would.
LapTrace lapAt(float length, float (*speed)(float)) {
    LapTrace t;
    t.courseLength = length;
    float d = 0, time = 0;
    while (d < length) {
        t.samples.push_back({d, time, speed(d), 0});
        d += speed(d) * 0.1f;
        time += 0.1f;
    }
    t.samples.push_back({length, time, speed(length), 0});
    return t;
}

TEST(LapRecorder, DistanceRunsFromTheLineAcrossTheMarkersWrapAndEachLapStartsAgainAtTheLine) {
    const RouteLoop loop = square();
    // The line 50 m past the first marker: each lap crosses the markers' wrap 350 m in.
    LapRecorder rec(50);
    const float dt = 0.02f;
    float t = 0, along = 48;  // the grid 2 m behind the line
    auto driveTo = [&](float until, float speed) {
        while (t < until - 1e-4f) {
            rec.sample(loop, onSquare(along), speed, 0, dt);
            t += dt;
            along += speed * dt;
        }
    };
    driveTo(20.1f, 20);  // 402 m: over the line after 20 s
    rec.completeLap();
    driveTo(36.1f, 25);  // the second lap at 25 m/s: 16 s
    rec.completeLap();

    ASSERT_EQ(rec.lapsCompleted(), 2);
    const LapTrace& first = rec.lap(1);
    EXPECT_EQ(first.samples.front().distance, 0) << "the car behind the line counts from the line";
    EXPECT_NEAR(first.samples.back().distance, 400, 1.0f);
    EXPECT_NEAR(first.lapTime(), 20.1f, 0.03f);
    EXPECT_NEAR(first.courseLength, 400, 0.01f);
    for (size_t i = 1; i < first.samples.size(); ++i) {
        ASSERT_GE(first.samples[i].distance, first.samples[i - 1].distance) << i;
        ASSERT_GT(first.samples[i].time, first.samples[i - 1].time) << i;
    }
    // Across the markers' wrap (along 400 → 0, 350 m into the lap) the distance runs straight on.
    EXPECT_NEAR(timeAtDistance(first, 360) - timeAtDistance(first, 340), 1.0f, 0.05f);
    EXPECT_NEAR(static_cast<float>(first.samples.size()), 20.1f / LapRecorder::kSampleInterval, 3) << "a sample every 0.1 s";

    const LapTrace& second = rec.lastLap();
    EXPECT_EQ(second.samples.front().time, 0);
    EXPECT_NEAR(second.samples.front().distance, 0, 0.01f);
    EXPECT_NEAR(second.lapTime(), 16, 0.03f);
    EXPECT_NEAR(second.samples.back().distance, 400, 1.0f);
    EXPECT_NEAR(second.samples[second.samples.size() / 2].speed, 25, 1e-4f);

    EXPECT_EQ(rec.bestLapNumber(), 2);
    EXPECT_EQ(rec.bestLapNumber(true), 1) << "the quickest beside the last";
    EXPECT_TRUE(rec.currentLap().samples.size() <= 1) << "the third lap has only just started";
}

TEST(LapRecorder, BackingUpKeepsTheFurthestDistanceAndNothingIsKeptOffTheCourse) {
    LapRecorder rec;
    rec.sample(RouteLoop{}, {0, 0, 0}, 10, 0, 1);
    EXPECT_TRUE(rec.currentLap().empty()) << "no route, nothing to measure along";
    const RouteLoop loop = square();
    rec.sample(loop, onSquare(0), 0, 0, 3);
    rec.sample(loop, onSquare(30), 10, 0, 1);
    rec.sample(loop, onSquare(20), 5, 170, 2);  // a spin: it slid back 10 m
    rec.sample(loop, onSquare(40), 10, 0, 1);
    const auto& s = rec.currentLap().samples;
    ASSERT_EQ(s.size(), 4u);
    EXPECT_FLOAT_EQ(s[3].time, 6);
    EXPECT_NEAR(s[2].distance, 30, 0.01f);
    EXPECT_NEAR(s[2].driftAngle, 170, 0.01f);
    EXPECT_NEAR(s[3].distance, 40, 0.01f);
}

TEST(LapRecorder, TheDriftAngleIsBetweenTheNoseAndTheTravelOverTheGround) {
    struct Case {
        const char* name;
        Vec3 forward, velocity;
        float angle;
    };
    const Case cases[] = {
        {"straight on", {0, 0, 1}, {0, 0, 30}, 0},
        {"30 degrees out", {0, 0, 1}, {15, 0, 25.98f}, 30},
        {"the other way out", {0, 0, 1}, {-15, 0, 25.98f}, 30},
        {"sideways", {1, 0, 0}, {0, 0, 20}, 90},
        {"backwards", {0, 0, 1}, {0, 0, -5}, 180},
        {"over a crest, nose up", {0, 0.5f, 0.866f}, {0, 0, 30}, 0},
        {"all but still", {1, 0, 0}, {0, 0, 0.5f}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(LapRecorder::driftAngleOf(c.forward, c.velocity), c.angle, 0.05f);
    }
}

TEST(LapSectors, OnlyTheSectorsWhereTheLapWasSlowerLoseTimeAndTheyAddUpToTheLap) {
    // 1000 m at 25 m/s, against a lap that slows to 12.5 m/s from 500 to 750 m and is quicker
    // (40 m/s) from 0 to 250 m.
    const LapTrace reference = lapAt(1000, [](float) { return 25.0f; });
    const LapTrace lap = lapAt(1000, [](float d) { return d >= 500 && d < 750 ? 12.5f : d < 250 ? 40.0f : 25.0f; });
    const std::vector<SectorTime> s = compareSectors(lap, reference, 4);
    ASSERT_EQ(s.size(), 4u);
    EXPECT_NEAR(s[0].delta(), 6.25f - 10, 0.15f);
    EXPECT_NEAR(s[1].delta(), 0, 0.15f);
    EXPECT_NEAR(s[2].delta(), 20 - 10, 0.15f);
    EXPECT_NEAR(s[3].delta(), 0, 0.15f);
    EXPECT_NEAR(s[3].end, 1000, 1e-3f);
    float sum = 0;
    for (const SectorTime& t : s) sum += t.delta();
    EXPECT_NEAR(sum, lap.lapTime() - reference.lapTime(), 1e-3f) << "the sectors cover the whole lap";
    EXPECT_TRUE(compareSectors(lap, LapTrace{}, 4).empty()) << "nothing to hold it against";
}

TEST(LapSectors, TimeAtADistanceIsInterpolatedAndHeldAtBothEnds) {
    LapTrace t;
    t.courseLength = 100;
    t.samples = {{0, 0, 10, 0}, {10, 1, 10, 0}, {10, 1.5f, 0, 0}, {30, 2.5f, 20, 0}};
    EXPECT_FLOAT_EQ(timeAtDistance(t, 5), 0.5f);
    EXPECT_FLOAT_EQ(timeAtDistance(t, 10), 1.0f) << "first reached, not last left";
    EXPECT_FLOAT_EQ(timeAtDistance(t, 20), 2.0f);
    EXPECT_FLOAT_EQ(timeAtDistance(t, -5), 0.0f);
    EXPECT_FLOAT_EQ(timeAtDistance(t, 60), 2.5f);
    EXPECT_FLOAT_EQ(timeAtDistance(LapTrace{}, 60), 0.0f);
}

class ShippedLapChart : public GameScene {
protected:
    ShippedLapChart() {
        std::filesystem::copy(COUNTERSTEER_CONTENT_DIR, content,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
    void cross() {
        DriftController& car = *Game::ins->getPlayerCar();
        car.checkPointsCompleted = car.totalCheckPoints;
        car.OnTrackFinish();
    }
    Button& button(const std::string& path) {
        SceneObject* o = scene().findIncludingInactive(path);
        EXPECT_NE(o, nullptr) << path;
        return *o->getComponent<Button>();
    }
};

TEST_F(ShippedLapChart, TheLevelEndCardOpensTheChartOfTheRacesLastLapAgainstItsBestAndTheBackKeyClosesIt) {
    Prefs::setInt("CurrentLevel", 1);
    Prefs::setInt("SpeedType", 2);  // km/h
    keepStored();
    ASSERT_TRUE(engine.scenes().loadBuildList());
    ASSERT_TRUE(engine.scenes().loadSceneNow("Game"));
    frames(1);
    GameManager::ins->OnGameStarted();
    Game::ins->getAICar()->object().setActive(false);
    DriftController& car = *Game::ins->getPlayerCar();
    car.totalLaps = 3;
    // Lap 1: four seconds away from the grid; lap 2 two seconds; lap 3 three.
    Input::push(InputEvent::keyChange(Key::W, true));
    step(4.0f);
    cross();
    step(2.0f);
    cross();
    step(3.0f);
    EXPECT_FALSE(active("GameCanvas/LevelEndWindow/LapChartButton")) << "racing: no card yet";
    cross();
    Input::push(InputEvent::keyChange(Key::W, false));
    step(1.2f);
    ASSERT_EQ(GameManager::ins->gameState, GameState::LevelCompleted);

    const LapRecorder& rec = LapChart::ins->recorder();
    ASSERT_EQ(rec.lapsCompleted(), 3);
    EXPECT_NEAR(rec.lap(1).lapTime(), 4.0f, 0.05f);
    EXPECT_NEAR(rec.lap(2).lapTime(), 2.0f, 0.05f);
    EXPECT_NEAR(rec.lap(3).lapTime(), 3.0f, 0.05f);
    // Both were new bests, so the dashboard's rows show each lap's own time, as the chart does.
    EXPECT_EQ(textOf("Canvas/Placement/1/Text"), Timer::getTimeSpanString(rec.lap(1).lapTime()));
    EXPECT_EQ(textOf("Canvas/Placement/2/Text"), Timer::getTimeSpanString(rec.lap(2).lapTime()));
    EXPECT_GT(rec.lap(1).samples.back().distance, 10) << "the car drove off";
    EXPECT_GT(rec.lap(3).samples.back().speed, 5) << "flat out by the third lap";

    ASSERT_TRUE(active("GameCanvas/LevelEndWindow/LapChartButton"));
    button("GameCanvas/LevelEndWindow/LapChartButton").click();
    ASSERT_TRUE(active("GameCanvas/LapChartWindow"));
    EXPECT_TRUE(active("GameCanvas/LevelEndWindow")) << "the card stays as it was under the chart";
    EXPECT_EQ(textOf("GameCanvas/LapChartWindow/LegendLast/Text"), "LAST LAP  " + Timer::getTimeSpanString(rec.lap(3).lapTime()));
    // Lap 2 was the best, so it became the car's ghost and lap 3 raced it: the chart holds lap 3
    // against that ghost.
    EXPECT_EQ(textOf("GameCanvas/LapChartWindow/LegendReference/Text"),
              "GHOST  " + Timer::getTimeSpanString(rec.lap(2).lapTime()));
    EXPECT_EQ(textOf("GameCanvas/LapChartWindow/SpeedUnit"), "km/h");
    EXPECT_EQ(textOf("GameCanvas/LapChartWindow/SpeedTicks/0"), "0");
    EXPECT_NE(textOf("GameCanvas/LapChartWindow/SpeedTicks/4"), "");
    // Round distances along the foot, the last shown with the unit.
    EXPECT_EQ(textOf("GameCanvas/LapChartWindow/DistanceTicks/0"), "0");
    const int step = std::stoi(textOf("GameCanvas/LapChartWindow/DistanceTicks/1"));
    EXPECT_TRUE(step % 50 == 0 || step == 10 || step == 20 || step == 25) << step;
    int shown = 0;
    while (shown < 5 && active("GameCanvas/LapChartWindow/DistanceTicks/" + std::to_string(shown))) ++shown;
    ASSERT_GE(shown, 3);
    const std::string lastTick = textOf("GameCanvas/LapChartWindow/DistanceTicks/" + std::to_string(shown - 1));
    EXPECT_TRUE(lastTick.ends_with(" m")) << lastTick;
    EXPECT_EQ(LapChart::ins->sectors().size(), 6u) << "a sector per label";
    EXPECT_GT(scene().find("GameCanvas/LapChartWindow/SpeedPlot")->getComponent<Plot>()->shapeCount(), 2u);

    // A reference handed in (the best lap's ghost) is what the chart holds the lap against next.
    LapTrace ghost = rec.lap(1);
    LapChart::ins->setReference(ghost, "GHOST");
    button("GameCanvas/LapChartWindow/BackButton").click();
    EXPECT_FALSE(active("GameCanvas/LapChartWindow"));
    button("GameCanvas/LevelEndWindow/LapChartButton").click();
    EXPECT_EQ(textOf("GameCanvas/LapChartWindow/LegendReference/Text"), "GHOST  " + Timer::getTimeSpanString(ghost.lapTime()));

    EXPECT_TRUE(BackNavigation::dispatch());
    EXPECT_FALSE(active("GameCanvas/LapChartWindow")) << "the back key closes the chart first";
    EXPECT_TRUE(active("GameCanvas/LevelEndWindow"));
}

}  // namespace
}  // namespace cs::test
