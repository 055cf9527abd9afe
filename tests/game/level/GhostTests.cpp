// The ghost of the best lap: its stored form (round trip, interpolation, the damaged forms it
// refuses), the time to it at the same place on the course, and in a small gameplay scene when
// a lap becomes the car's ghost and how it reaches the disk with the best lap time.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "core/foundation/Log.h"
#include "core/physics/Collider.h"
#include "core/prefs/PreferenceStore.h"
#include "flow/GameManager.h"
#include "game/GameScene.h"
#include "game/KillPoints.h"
#include "game/flow/FlowScene.h"
#include "garage/CarSetup.h"
#include "level/Game.h"
#include "level/Ghost.h"
#include "level/GhostRace.h"
#include "level/LapChart.h"
#include "core/ui/Text.h"
#include "settings/Palette.h"
#include "level/RaceGap.h"
#include "settings/SettingsManager.h"
#include "vehicle/DriftController.h"
#include "vehicle/PhysicsVersion.h"

namespace cs::test {
namespace {

// A lap along the x axis at `speed` m/s for `seconds`, its wheels steering and spinning.
Ghost straightLap(float seconds, float speed = 10.0f) {
    Ghost g;
    g.level = 3;
    g.levelName = "Track 3";
    g.car = "Hatch";
    g.physicsVersion = kPhysicsVersion;
    g.lapTime = seconds;
    const size_t full = static_cast<size_t>(std::floor(seconds / Ghost::kSampleInterval + 1e-4f));
    for (size_t i = 0; i <= full + 1; ++i) {
        const float t = std::min(static_cast<float>(i) * Ghost::kSampleInterval, seconds);
        GhostPose p;
        p.position = {speed * t, 0.5f, 0};
        p.rotation = Quat::angleAxis(90.0f * t / seconds, Vec3::up());
        for (GhostWheel& w : p.wheels) w = {10.0f * t, 700.0f * t, -0.01f * t};
        g.samples.push_back(p);
        if (t >= seconds) break;
    }
    return g;
}

TEST(GhostLap, StoredBytesReadBackAndPosesInterpolateBetweenSamples) {
    const Ghost g = straightLap(2.01f);
    std::string why;
    const std::optional<Ghost> back = Ghost::decode(g.encode(), why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->samples.size(), g.samples.size());
    EXPECT_EQ(back->levelName, "Track 3");
    EXPECT_EQ(back->car, "Hatch");
    EXPECT_EQ(back->level, 3);
    EXPECT_FLOAT_EQ(back->lapTime, 2.01f);
    EXPECT_EQ(back->samples.size(), 52u) << "51 at 0.04 s apart and the lap's end";

    // Halfway between the samples at 0.40 and 0.44 s, and between the last full one and the end.
    for (float t : {0.42f, 1.0f, 2.005f}) {
        SCOPED_TRACE(t);
        const GhostPose p = back->poseAt(t);
        EXPECT_NEAR(p.position.x, 10.0f * t, 1e-4f);
        EXPECT_NEAR(Quat::angle(p.rotation, Quat::angleAxis(90.0f * t / 2.01f, Vec3::up())), 0.0f, 0.05f);
        // The spin keeps counting past whole turns, so it interpolates without turning back.
        EXPECT_NEAR(p.wheels[2].spin, 700.0f * t, 1e-2f);
        EXPECT_NEAR(p.wheels[0].steer, 10.0f * t, 0.01f);
        EXPECT_NEAR(p.wheels[3].height, -0.01f * t, 1e-4f);
    }
    EXPECT_FLOAT_EQ(back->poseAt(-1).position.x, 0.0f) << "held at the start";
    EXPECT_NEAR(back->poseAt(9).position.x, 20.1f, 1e-4f) << "held at the end";
}

TEST(GhostLap, DamagedBytesAreRefusedSayingWhy) {
    const std::string good = straightLap(1.0f).encode();
    auto with = [&](size_t at, const void* bytes, size_t n) {
        std::string s = good;
        std::memcpy(s.data() + at, bytes, n);
        return s;
    };
    const std::uint16_t otherFormat = Ghost::kFormatVersion + 1;
    const std::uint32_t moreSamples = 40;
    const float longLap = 5.0f, nan = std::numeric_limits<float>::quiet_NaN();
    const size_t firstSample = good.size() - 26 * Ghost::kSampleBytes;
    struct Case {
        const char* name;
        std::string bytes;
        const char* why;
    };
    const Case cases[] = {
        {"empty", "", "not a ghost"},
        {"something else", "SQLite format 3", "not a ghost"},
        {"another format", with(4, &otherFormat, 2), "format version 2"},
        {"cut in the header", good.substr(0, 12), "cut short in its header"},
        {"cut in the samples", good.substr(0, good.size() - 7), "(cut short)"},
        {"bytes left over", good + "x", "bytes of samples where 26 samples take"},
        {"a count that does not match", with(20, &moreSamples, 4), "bytes of samples where 40 samples take"},
        {"a lap longer than its samples", with(12, &longLap, 4), "does not fit its 26 samples"},
        {"a position not finite", with(firstSample, &nan, 4), "no pose"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_FALSE(Ghost::decode(c.bytes, why));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

TEST(GhostLap, TheListHasALinePerGhostMarkingOtherHandlingAndRefusingDamage) {
    auto store = PreferenceStore::openInMemory();
    Ghost older = straightLap(1.0f);
    older.car = "Wedge";
    older.physicsVersion = kPhysicsVersion - 1;
    straightLap(1.5f).store(*store);
    older.store(*store);
    store->setRecord(Ghost::recordKey("Track 3", "Coupe"), "junk");
    store->setRecord("SomethingElse", "not a ghost record");
    const std::vector<std::string> lines = Ghost::list(*store);
    const std::string v = std::to_string(kPhysicsVersion), old = std::to_string(kPhysicsVersion - 1);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "ghost: \"Ghost/Track 3/Coupe\" refused: not a ghost (4 bytes without the ghost header)");
    EXPECT_EQ(lines[1], "ghost: level=3 car=Hatch lap=1.50 samples=39 physics=" + v);
    EXPECT_EQ(lines[2], "ghost: level=3 car=Wedge lap=1.00 samples=26 physics=" + old + " (other physics: this build has " + v + ")");
}

TEST(GhostLap, TheTraceGivesDistanceAlongTheCourseSpeedAndDrift) {
    // The route: a 400 m square from the origin, driven along x first.
    const RouteLoop loop({{0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {0, 0, 100}});
    Ghost g = straightLap(4.0f, 20.0f);
    for (GhostPose& p : g.samples) p.rotation = Quat::angleAxis(90.0f + 30.0f, Vec3::up());  // nose 30 deg off x
    const LapTrace trace = g.trace(loop);
    ASSERT_EQ(trace.samples.size(), g.samples.size());
    EXPECT_FLOAT_EQ(trace.courseLength, 400.0f);
    EXPECT_NEAR(trace.samples.back().distance, 80.0f, 1e-3f);
    EXPECT_NEAR(trace.lapTime(), 4.0f, 1e-6f);
    EXPECT_NEAR(trace.samples[50].distance, 40.0f, 1e-3f);
    EXPECT_NEAR(trace.samples[50].speed, 20.0f, 1e-3f);
    EXPECT_NEAR(trace.samples[50].driftAngle, 30.0f, 0.01f);
}

// A point `s` m round a 400 m circle from the origin, driven along x first; `wide` m outside it.
Vec3 roundTheCircle(float s, float wide = 0) {
    constexpr float r = 400.0f / (2 * 3.14159265f);
    const float a = s / r;
    return {(r + wide) * std::sin(a), 0.5f, r - (r + wide) * std::cos(a)};
}

TEST(GhostLap, TheDeltaIsTheTimeBetweenBothLapsAtTheSamePlace) {
    // The ghost: once round at 10 m/s, after 0.5 s on the grid.
    Ghost ghost = straightLap(40.5f);
    for (size_t i = 0; i < ghost.samples.size(); ++i)
        ghost.samples[i].position = roundTheCircle(std::max(0.0f, ghost.sampleTime(i) - 0.5f) * 10.0f);
    struct Case {
        const char* name;
        float speed, wait;  // m/s and s on the grid
    };
    for (const Case c : {Case{"the same lap", 10, 0.5f}, Case{"two seconds later", 10, 2.5f}, Case{"slower", 8, 0.5f},
                         Case{"faster", 12.5f, 0.5f}}) {
        SCOPED_TRACE(c.name);
        GhostDelta delta(ghost);
        ASSERT_TRUE(delta.valid());
        for (float t = 0; t <= 30.0f; t += 0.02f) {
            const float s = std::max(0.0f, t - c.wait) * c.speed;
            // A metre wide of the ghost's line: the place on the course is what counts.
            const float d = delta.sample(roundTheCircle(s, 1.0f), t);
            // At s the ghost had been going s / 10 s after its 0.5 s wait; the player took t.
            const float expected = s > 0 ? t - (s / 10.0f + 0.5f) : std::max(0.0f, t - 0.5f);
            if (s > 1 && s < 399) {
                EXPECT_NEAR(d, expected, 0.02f) << "at " << s << " m";
            }
        }
    }
}

// The flow tests' scene with the ghost's component and its dashboard panel.
std::string withGhost(std::string scene) {
    auto put = [&](const std::string& at, const std::string& before) {
        const size_t i = scene.find(at);
        EXPECT_NE(i, std::string::npos) << at;
        if (i != std::string::npos) scene.insert(i, before);
    };
    put(R"({"name": "PrimaryAds")", R"({"name": "GhostRace", "components": [{"type": "GhostRace",
        "panel": "@/Canvas/Dashboard/GhostPanel", "deltaLabel": "@/Canvas/Dashboard/GhostPanel/DeltaText"}]},
        {"name": "LapChart", "components": [{"type": "LapChart"}]},)");
    put(R"({"name": "SpeedPanel"})", R"({"name": "GhostPanel", "children": [{"name": "DeltaText", "components": [{"type": "Text"}]}]},)");
    return scene;
}

class GhostLaps : public GameScene {
protected:
    /// Level 3 (three laps on a route of 20 markers) running, as just after the countdown.
    DriftController& race(float storedBest = 0) {
        Prefs::setInt("CurrentLevel", 3);
        if (storedBest > 0) Prefs::setFloat("Track 3_BestLap", storedBest);
        load(withGhost(flowScene(3, 1)));
        frames(1);
        GameManager::ins->OnGameStarted();
        DriftController* car = Game::ins->getPlayerCar();
        EXPECT_NE(car, nullptr);
        EXPECT_NE(GhostRace::ins, nullptr);
        return *car;
    }
    std::string key() {
        const DriftController* car = Game::ins->getPlayerCar();
        return Ghost::recordKey("Track 3", car->getCarSetup() ? car->getCarSetup()->carName : car->object().name());
    }
    /// The lap clock at `seconds` (a whole number of physics steps), then the line.
    void lap(DriftController& car, float seconds) {
        for (int i = 0; i < 100000 && GhostRace::ins->lapClock() + 1e-4f < seconds; ++i) frames(1);
        car.checkPointsCompleted = car.totalCheckPoints;
        for (Collider* c : scene().findObjectsOfType<Collider>())
            if (c->object().name() == "TrackFinish") return car.OnTriggerEnter(*c);
        ADD_FAILURE() << "no TrackFinish";
    }
    std::optional<Ghost> stored() {
        const std::string* bytes = Prefs::store().record(key());
        if (!bytes) return std::nullopt;
        std::string why;
        return Ghost::decode(*bytes, why);
    }
};

TEST_F(GhostLaps, AGhostReachesTheDiskOnlyWithItsBestTime) {
    DriftController& car = race();
    keepStored();
    KillPoints kills;
    lap(car, 1.2f);
    EXPECT_EQ(kills.commits(), 1) << "the best time and its ghost in one commit";
    const std::string ghostKey = key();
    kills.expectEach([&](const PreferenceStore& s) -> std::string {
        const bool best = s.hasKey("Track 3_BestLap");
        const bool ghost = s.record(ghostKey) != nullptr;
        if (best != ghost) return best ? "a best time without its ghost" : "a ghost without its best time";
        return {};
    });
    ASSERT_TRUE(kills.last().record(ghostKey));
    std::string why;
    const std::optional<Ghost> g = Ghost::decode(*kills.last().record(ghostKey), why);
    ASSERT_TRUE(g) << why;
    EXPECT_NEAR(g->lapTime, 1.2f, 1e-4f);
    EXPECT_GE(g->samples.size(), static_cast<size_t>(1.2f / 0.05f)) << "20 samples a second or more";
}

TEST_F(GhostLaps, OnlyAStrictlyFasterLapReplacesTheCarsGhost) {
    DriftController& car = race();
    lap(car, 2.0f);
    ASSERT_TRUE(stored());
    const float first = stored()->lapTime;
    EXPECT_TRUE(GhostRace::ins->racingGhost()) << "the next lap races the new ghost";
    const Vec3 where = stored()->samples.back().position;
    // The next laps are driven elsewhere, so a ghost they replaced would show it.
    car.transform().setPosition(where + Vec3{6, 0, 0});
    lap(car, 3.0f);
    EXPECT_FLOAT_EQ(stored()->lapTime, first) << "a slower lap";
    lap(car, first);
    EXPECT_FLOAT_EQ(stored()->lapTime, first);
    EXPECT_NEAR(Vec3::distance(stored()->samples.back().position, where), 0.0f, 0.5f) << "an equal lap replaced the ghost";
    EXPECT_EQ(car.lapsCompleted, 3);
    // A new run on the same store, and a faster lap.
    DriftController& again = race();
    lap(again, 1.5f);
    EXPECT_LT(stored()->lapTime, first);
    EXPECT_NEAR(stored()->lapTime, 1.5f, 1e-4f);
}

TEST_F(GhostLaps, TheLapChartHoldsALapAgainstTheGhostItRaced) {
    DriftController& car = race();
    lap(car, 2.0f);
    EXPECT_EQ(LapChart::ins->referenceName(), "") << "the first lap raced no ghost";
    lap(car, 1.6f);
    EXPECT_EQ(LapChart::ins->referenceName(), "GHOST");
}

TEST_F(GhostLaps, ADamagedGhostIsRefusedInOneLineAndTheBestTimeKept) {
    DriftController& car = race(50);
    ASSERT_FALSE(GhostRace::ins->racingGhost());
    Prefs::store().setRecord(key(), straightLap(1.0f).encode().substr(0, 100));
    Prefs::save();
    LogCapture log;
    step(0.5f);
    EXPECT_EQ(log.count("refused the ghost \"" + key() + "\""), 1);
    EXPECT_TRUE(log.contains("(cut short); the best lap time is kept"));
    EXPECT_FALSE(GhostRace::ins->racingGhost());
    EXPECT_FALSE(active("Canvas/Dashboard/GhostPanel")) << "no ghost, no delta";
    EXPECT_FLOAT_EQ(Prefs::getFloat("Track 3_BestLap", 0), 50.0f);
    lap(car, 1.0f);
    EXPECT_TRUE(stored()) << "the next lap takes the damaged ghost's place";
}

TEST_F(GhostLaps, TheDashboardShowsTheDeltaToTheGhostAndNoneWhenSwitchedOff) {
    DriftController& car = race();
    lap(car, 1.0f);
    step(0.3f);
    EXPECT_TRUE(active("Canvas/Dashboard/GhostPanel"));
    // The car stands where the ghost stood all its lap.
    EXPECT_EQ(textOf("Canvas/Dashboard/GhostPanel/DeltaText"), "+0.00");
    EXPECT_FALSE(GhostRace::ins->ghostTrace().empty());
    // Behind (not ahead) in the player's palette, the colour-blind one as soon as it is chosen.
    const Text& delta = *scene().findIncludingInactive("Canvas/Dashboard/GhostPanel/DeltaText")->getComponent<Text>();
    EXPECT_EQ(delta.getColor(), cueColor(Cue::Behind, false));
    Palette::setColourBlind(true);
    EXPECT_EQ(delta.getColor(), cueColor(Cue::Behind, true));
    Palette::setColourBlind(false);

    // Switched off in the settings window mid-race: gone at once.
    Prefs::setInt("GhostsOn", 0);
    SettingsManager::onSettingsChanged.invoke();
    frames(1);
    EXPECT_FALSE(GhostRace::ins->racingGhost());
    EXPECT_FALSE(active("Canvas/Dashboard/GhostPanel"));

    race();
    step(0.3f);
    EXPECT_FALSE(GhostRace::ins->racingGhost());
    EXPECT_FALSE(active("Canvas/Dashboard/GhostPanel"));
}

}  // namespace
}  // namespace cs::test
