// Laps, best laps and the finish: the player's car crossing the track triggers of a small gameplay
// scene whose level n has n laps and a route of 20 markers. The tests set the car's course
// progress and lap clock as the drive would have left them, then send the crossing.

#include <set>
#include <string>

#include "core/foundation/Format.h"
#include "core/physics/Collider.h"
#include "core/prefs/PreferenceStore.h"
#include "core/scene/Time.h"
#include "core/ui/Text.h"
#include "flow/GameManager.h"
#include "game/GameScene.h"
#include "game/flow/FlowScene.h"
#include "level/Game.h"
#include "level/Timer.h"
#include "vehicle/DriftController.h"

namespace cs::test {
namespace {

// Loads a level, hands out the player's car and calls its trigger callback directly, so no test
// has to drive a lap. Each race() loads the scene again, so take the car from the latest call.
class Laps : public GameScene {
protected:
    /// Level `level` running, as just after the countdown.
    DriftController& race(int level, const std::set<int>& freeRides = {}) {
        // Stored before the load, because the scene picks the level it builds from this key.
        Prefs::setInt("CurrentLevel", level);
        load(flowScene(3, 1, freeRides));
        frames(1);
        GameManager::ins->OnGameStarted();
        DriftController* car = Game::ins->getPlayerCar();
        EXPECT_NE(car, nullptr);
        return *car;
    }
    /// The car crosses the trigger named `name` after driving a lap of `seconds` over
    /// `checkPoints` markers.
    void cross(DriftController& car, float seconds, int checkPoints = 20, const char* name = "TrackFinish") {
        // Added to the clock and not assigned, so time left over from an earlier lap counts too.
        // Tests that need an exact lap time set lapTime to 0 first.
        car.lapTime += seconds;
        car.checkPointsCompleted = checkPoints;
        SceneObject* trigger = findByName(name);
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_NE(trigger, nullptr) << name;
        car.OnTriggerEnter(*trigger->getComponent<Collider>());
    }
    /// The built level's trigger of that name.
    SceneObject* findByName(const std::string& name) {
        // Searches by object name, so callers need not know where the built level hangs in the
        // scene. The first match wins, and null means that no collider has the name.
        for (Collider* c : scene().findObjectsOfType<Collider>())
            if (c->object().name() == name) return &c->object();
        return nullptr;
    }
    // A hidden text reads as empty, so a stale message on an inactive object does not count as
    // feedback.
    std::string feedback() { return active("Canvas/FeedbackText") ? textOf("Canvas/FeedbackText") : ""; }
    int earned() { return GameManager::ins->earnedMoney; }
};

TEST_F(Laps, ALapCountsOnlyWithAtMostThreeMarkersMissed) {
    struct Case {
        int checkPoints;
        int laps;
    };
    // Of 20 markers, 16 leaves four missed and the lap is refused; 17 leaves three missed and is
    // the lowest count that passes.
    for (const Case c : {Case{16, 0}, Case{17, 1}, Case{20, 1}}) {
        SCOPED_TRACE(c.checkPoints);
        DriftController& car = race(3);
        ASSERT_EQ(car.totalCheckPoints, 20);
        // Cleared so that the check below shows the crossing itself putting the car back on the
        // first marker.
        car.currentNode = nullptr;
        cross(car, 40, c.checkPoints);
        EXPECT_EQ(car.lapsCompleted, c.laps);
        EXPECT_EQ(textOf("Canvas/Dashboard/LapsPanel/LapsText"), c.laps ? "1/3" : "0/3");
        EXPECT_EQ(active("Canvas/Placement/1"), c.laps == 1);
        if (c.laps) {
            EXPECT_EQ(car.checkPointsCompleted, 1) << "the next lap starts at the first marker";
            EXPECT_EQ(car.currentNode.get(), car.firstNode.get());
            EXPECT_EQ(car.nextNodeTime, 0.0f) << "course progress checks again at once";
            EXPECT_EQ(textOf("Canvas/Placement/1/Text"), "00:40.00");
        }
    }
}

TEST_F(Laps, OnlyAStrictlyFasterLapIsANewBest) {
    struct Case {
        const char* name;
        float stored;  // 0: no best lap stored
        float lap;
        bool best;
    };
    const Case cases[] = {
        {"first lap on the level", 0, 52.5f, true},
        {"faster", 50, 49.5f, true},
        {"equal", 50, 50, false},
        {"slower", 50, 51, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh store for each case, or the best lap written by one would be read by the next.
        // Prefs is given a bare pointer, so the new store has to be installed before the next
        // Prefs call.
        store = PreferenceStore::openInMemory();
        Prefs::install(store.get());
        // A 0 leaves the key absent, which is the state of a level never finished before.
        if (c.stored > 0) Prefs::setFloat("Track 3_BestLap", c.stored);
        DriftController& car = race(3);
        // keepStored() comes before the crossing and expectSaved() after it, so the pair brackets
        // the lap.
        keepStored();
        // Drops the time that passed while the level started; otherwise the "equal" case would not
        // land exactly on 50.
        car.lapTime = 0;
        cross(car, c.lap);
        expectSaved("a lap");
        // This is lap 1 of 3, so no finishing place is paid and the 500 can come only from the new
        // best.
        EXPECT_EQ(earned(), c.best ? 500 : 0);
        EXPECT_EQ(feedback(), c.best ? "NEW BEST TIME! +500" : "");
        EXPECT_FLOAT_EQ(Prefs::getFloat("Track 3_BestLap", 0), c.best ? c.lap : c.stored);
        EXPECT_FLOAT_EQ(car.bestLap, c.best ? c.lap : c.stored);
        EXPECT_FLOAT_EQ(car.lapTime, c.best ? 0 : c.lap) << "a lap that is no best keeps its clock running";
    }
}

TEST_F(Laps, ALapThatIsNoBestCarriesItsTimeIntoTheNextLap) {
    // With 30 stored, no clock reading below is a best: it stands at 40, then 40 + 35 = 75, then
    // 75 + 20 = 95. The last lap alone took 20 s, but the running clock is what gets compared.
    Prefs::setFloat("Track 3_BestLap", 30);
    DriftController& car = race(3);
    car.lapTime = 0;
    cross(car, 40);
    cross(car, 35);
    EXPECT_EQ(textOf("Canvas/Placement/1/Text"), "00:40.00");
    EXPECT_EQ(textOf("Canvas/Placement/2/Text"), "01:15.00");
    cross(car, 20);  // the third lap has no row
    EXPECT_EQ(car.lapsCompleted, 3);
    EXPECT_EQ(textOf("Canvas/Placement/2/Text"), "01:15.00");
}

TEST_F(Laps, TheFinishPlacesThePlayerAgainstTheOpponentsLaps) {
    struct Case {
        const char* name;
        float stored;
        bool opponentFinished;
        int earned;
        const char* message;
    };
    // The place pays 1000 or 500 and a new best adds 500, so first on a new best earns 1500. With
    // 10 stored the 30 s lap is no best; with 0 nothing is stored and it is one.
    const Case cases[] = {
        {"first", 10, false, 1000, "1ST +1000"},
        {"second", 10, true, 500, "2ND +500"},
        {"first on a new best", 0, false, 1500, "NEW BEST TIME! +500\n1ST +1000"},
        {"second on a new best", 0, true, 1000, "NEW BEST TIME! +500\n2ND +500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store = PreferenceStore::openInMemory();
        Prefs::install(store.get());
        if (c.stored > 0) Prefs::setFloat("Track 1_BestLap", c.stored);
        // Level 1 has a single lap, so one crossing is also the finish.
        DriftController& car = race(1);
        step(2.0f);  // the race clock runs
        DriftController& rival = *Game::ins->getAICar();
        if (c.opponentFinished) {
            // Its crossing a moment before the player's goes to its own driver, which counts it.
            rival.checkPointsCompleted = 19;
            // Called before the player's crossing, since the player's place depends on the laps
            // the rival has by then. 19 markers leave one missed, so its lap counts.
            rival.OnTriggerEnter(*findByName("TrackFinish")->getComponent<Collider>());
            ASSERT_EQ(rival.lapsCompleted, 1);
            EXPECT_NEAR(rival.lapTime, 2.0f, 0.05f) << "timed by the race clock";
        }
        // The two seconds above ran on the player's lap clock as well; without them the lap is 30
        // s.
        car.lapTime = 0;
        cross(car, 30);
        EXPECT_TRUE(car.trackCompleted);
        // The car gets a braking deadline five seconds after the finish.
        EXPECT_NEAR(car.levelCompletedBrakeTime, Time::time() + 5, 0.01f);
        EXPECT_FALSE(Timer::ins->running);
        EXPECT_EQ(GameManager::ins->gameState, GameState::LevelCompletedAnimation);
        EXPECT_EQ(earned(), c.earned);
        EXPECT_EQ(feedback(), c.message);

        // Crossing again during the completion animation changes nothing.
        car.trackCompleted = false;
        cross(car, 30);
        EXPECT_EQ(car.lapsCompleted, 1);
        EXPECT_EQ(earned(), c.earned);

        // Long enough for the completion animation to end; the window's state and the saved money
        // are checked after it.
        step(1.1f);
        EXPECT_EQ(GameManager::ins->gameState, GameState::LevelCompleted);
        EXPECT_EQ(Prefs::getInt("Money", 0), c.earned);
        step(4.0f);  // the counters count
        EXPECT_EQ(textOf("GameCanvas/LevelEndWindow/Coins/Text"), format::n0(c.earned)) << "the window shows all the run pays";
    }
}

TEST_F(Laps, AFreeRideEndsAtItsExitAndARaceIgnoresTheExit) {
    // The same level 2 is played twice, first as a race and then listed as a free ride, so only
    // that setting differs.
    DriftController& racer = race(2);
    cross(racer, 30, 20, "TrackExit");
    EXPECT_EQ(GameManager::ins->gameState, GameState::Running);
    EXPECT_FALSE(racer.trackCompleted);

    DriftController& rider = race(2, {2});
    ASSERT_EQ(Game::ins->getAICar(), nullptr);
    step(1.0f);
    // Three markers would be far too few for a lap, yet the exit still ends the ride.
    cross(rider, 30, 3, "TrackExit");
    EXPECT_TRUE(rider.trackCompleted);
    EXPECT_FALSE(Timer::ins->running);
    // About 1 s and not 31: the 30 s that cross() adds go to the car's lap clock, while the race
    // clock counts only the time stepped.
    EXPECT_NEAR(Timer::ins->getElapsedTime(), 1.0f, 0.05f);
    EXPECT_EQ(GameManager::ins->gameState, GameState::LevelCompletedAnimation);
    EXPECT_EQ(earned(), 0) << "the exit pays nothing of its own";
    EXPECT_EQ(feedback(), "");
}

TEST_F(Laps, TheRaceClockCountsWhileRunningAndStopsWithThePause) {
    race(1);
    Timer& timer = *Timer::ins;
    ASSERT_TRUE(timer.running);
    step(1.5f);
    EXPECT_NEAR(timer.getElapsedTime(), 1.5f, 0.03f);
    EXPECT_EQ(textOf("Canvas/Dashboard/TimerPanel/TimerText"), Timer::getTimeSpanString(timer.getElapsedTime()));

    GameManager::ins->showShopWindow();  // the shop keeps time running
    step(0.5f);
    GameManager::ins->closeShopWindow();
    // 1.5 s before the shop and 0.5 s with it open make 2.0.
    EXPECT_NEAR(timer.getElapsedTime(), 2.0f, 0.03f);

    GameManager::ins->showPauseWindow();
    // Feeds one second of frames while the pause window is open; a clock that still ran would read
    // 3.0.
    for (int i = 0; i < 60; ++i) engine.frame(1.0f / 60.0f);
    GameManager::ins->closePauseWindow();
    EXPECT_NEAR(timer.getElapsedTime(), 2.0f, 0.03f) << "the pause window halts the clock";

    const float counted = timer.stopTimer();
    step(0.5f);
    // Exact equality, as a stopped clock must return the very value that stopTimer() gave.
    EXPECT_EQ(timer.getElapsedTime(), counted);
}

}  // namespace
}  // namespace cs::test
