/*
 * Plays the game flow in a small generated scene, from the stored numbers that choose a level and
 * a car through the countdown, pauses and level end to the payout, ads and the back key.
 * Preferences go in first because they are read while the scene is built; then start() loads it
 * and runs one frame, and the test steps the engine or calls GameManager directly.
 * GameManager::ins, Game::ins and the installed Prefs store are shared globals that follow the
 * newest scene and store. Results are read from labels, visible objects, stored numbers and log
 * lines. A test that installs its own ad network has to take it out again.
 */
#include <functional>
#include <filesystem>
#include <limits>
#include <set>
#include <utility>

#include "core/ads/OfflineAdNetwork.h"
#include "core/foundation/Log.h"
#include "core/foundation/Random.h"
#include "core/input/Input.h"
#include "core/input/ScriptedInput.h"
#include "core/scene/Time.h"
#include "core/ui/Button.h"
#include "core/ui/Text.h"
#include "core/ui/UiSystem.h"
#include "flow/BackNavigation.h"
#include "flow/GameManager.h"
#include "garage/CarSetup.h"
#include "game/GameScene.h"
#include "game/KillPoints.h"
#include "game/flow/FlowScene.h"
#include "level/Game.h"
#include "level/Level.h"
#include "services/PrimaryAds.h"
#include "vehicle/DriftController.h"

namespace cs::test {
namespace {

// Each start() builds a new scene but leaves the preference store alone, so several starts in one
// test are successive runs of one player. A test that needs a clean record installs a new
// in-memory store first.
class GameFlow : public GameScene {
protected:

    // Preferences that steer the level or the car have to be set before this call. The returned
    // manager belongs to the scene just loaded, so take the reference again after another start.
    GameManager& start(int levels = 3, int cars = 4, const std::set<int>& freeRides = {}) {
        load(flowScene(levels, cars, freeRides));
        frames(1);  // starts run: the state is StartRunning
        EXPECT_NE(GameManager::ins, nullptr);
        return *GameManager::ins;
    }
    /// A tap in window pixels, through the same input path the game reads.
    void tap(Vec2 at) {
        // The tap is only queued here: the game sees it when the test next runs a frame. Each call
        // plays a new script with the touch at its time 0.
        auto script = std::make_shared<ScriptedInput>();
        script->tap(0, at);
        Input::play(script);
    }
    /// Runs until the state changes or `seconds` pass; returns the game time it changed at.
    float timeUntil(GameState state, float seconds) {
        // The state is looked at before each frame, so one that already holds returns the present
        // time without stepping. If the time runs out the result is -1, which callers either test
        // for or let fail their range check.
        for (float t = 0; t < seconds; t += 1.0f / 60.0f) {
            if (GameManager::ins->gameState == state) return Time::time();
            engine.frame(1.0f / 60.0f);
        }
        return -1;
    }
};

TEST_F(GameFlow, AnEmptyStoreBuildsLevelOneWithCarZero) {
    start();
    EXPECT_EQ(Game::ins->getLevelToLoad(), 1);
    EXPECT_EQ(textOf("GameCanvas/LevelText"), "L: 1");
    EXPECT_EQ(Game::ins->getLevelName(), "Track 1");
    ASSERT_NE(Game::ins->getPlayerCar(), nullptr);
    EXPECT_EQ(Game::ins->getPlayerCar()->object().name(), "Car0_Player");
    EXPECT_NE(Game::ins->getAICar(), nullptr);
    EXPECT_EQ(GameManager::ins->gameState, GameState::StartRunning);
    // Before the first tap just the start prompt is up; the speed panel and the countdown text
    // come later.
    EXPECT_FALSE(active("Canvas/Dashboard/SpeedPanel"));
    EXPECT_TRUE(active("GameCanvas/StartTextBg"));
    EXPECT_FALSE(active("GameCanvas/CountdownTextBg"));
}

TEST_F(GameFlow, StoredNumbersChooseTheLevelAndTheCar) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, int>> prefs;
        int level;
        const char* label;
        const char* car;
        const char* warning = nullptr;  // a number that names no level says which one it plays instead
    };
    // Ten levels counted from 1 and four cars counted from 0. The label follows the stored level
    // and not the one played: a test level 4 over a stored 2 still reads "L: 2", while a stored 99
    // reads "L: 10". With a random level set and the stored one past the end it reads "L: 10+".
    const Case cases[] = {
        {"level beyond the last is clamped", {{"CurrentLevel", 99}}, 10, "L: 10", "Car0", "level 99 does not exist (10 levels); playing level 10"},
        {"one beyond the last", {{"CurrentLevel", 11}}, 10, "L: 10", "Car0", "level 11 does not exist (10 levels); playing level 10"},
        {"level 0", {{"CurrentLevel", 0}}, 1, "L: 0", "Car0", "level 0 does not exist (10 levels); playing level 1"},
        {"test level takes over", {{"CurrentLevel", 2}, {"CurrentTestLevel", 4}}, 4, "L: 2", "Car0"},
        {"test car takes over", {{"SelectedVehicle", 3}, {"SelectedTestVehicle", 0}}, 1, "L: 1", "Car0"},
        {"selected car", {{"SelectedVehicle", 3}}, 1, "L: 1", "Car3"},
        {"random level only past the last", {{"CurrentLevel", 2}, {"PlayRandomLevel", 7}}, 2, "L: 2", "Car0"},
        {"random level past the last", {{"CurrentLevel", 11}, {"PlayRandomLevel", 7}}, 7, "L: 10+", "Car0"},
        {"random level that does not exist", {{"CurrentLevel", 11}, {"PlayRandomLevel", 23}}, 10, "L: 10+", "Car0",
         "level 23 does not exist (10 levels); playing level 10"},
        {"car that does not exist", {{"SelectedVehicle", 9}}, 1, "L: 1", "Car0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case, or the test level and random level of one case would still
        // steer the next.
        store = PreferenceStore::openInMemory();
        Prefs::install(store.get());
        for (const auto& [key, value] : c.prefs) Prefs::setInt(key, value);
        // Captures from before the load, because the warning is written while the level is being
        // built.
        LogCapture log;
        start(10, 4);
        EXPECT_EQ(Game::ins->getLevelToLoad(), c.level);
        EXPECT_EQ(textOf("GameCanvas/LevelText"), c.label);
        ASSERT_NE(Game::ins->getPlayerCar(), nullptr);
        EXPECT_EQ(Game::ins->getPlayerCar()->object().name(), std::string(c.car) + "_Player");
        // Counting the common part of the message catches a second warning, or one in a case that
        // should have none.
        EXPECT_EQ(log.count("levels); playing level", LogLevel::Warning), c.warning ? 1 : 0);
        if (c.warning) {
            EXPECT_TRUE(log.contains(c.warning, LogLevel::Warning)) << c.warning;
        }
    }
    // The level number is left alone when it fits, and the random level is switched off then.
    EXPECT_EQ(Prefs::getInt("PlayRandomLevel", -1), 0);
}

TEST_F(GameFlow, ThePlayerAndTheOpponentAlwaysTakeDifferentSpawnPoints) {
    std::set<float> playerSides;
    for (int run = 0; run < 12; ++run) {
        // Fixed seeds, 1000 to 1011, make the random choice the same on every run of the test.
        Random::seed(1000 + run);
        start();
        const Vec3 p = Game::ins->getPlayerCar()->transform().position();
        const Vec3 a = Game::ins->getAICar()->transform().position();
        // Comparing x is enough to tell the two spawn points apart; the set gathers which of them
        // the player got, and two entries mean that both came up.
        EXPECT_NE(p.x, a.x);
        playerSides.insert(p.x);
    }
    EXPECT_EQ(playerSides.size(), 2u) << "the player's spawn point is chosen at random";
}

// A level may name its opponent's car and paint; a car that does not exist is named in an error
// and the opponent drives the player's car, as it does when the level names none.
TEST_F(GameFlow, ALevelChoosesItsOpponentsCarAndPaint) {
    struct Case {
        const char* name;
        const char* fields;
        const char* car;
        const char* error;
    };
    const Case cases[] = {
        {"the player's car", "", "Car0_AICar", nullptr},
        {"its own car and paint", R"(, "opponentCar": 2, "opponentPaint": [0.1, 0.6, 0.2])", "Car2_AICar", nullptr},
        {"a car that does not exist", R"(, "opponentCar": 7)", "Car0_AICar", "/Templates/Level1 [Level].opponentCar: 7 is not a car (-1 for the player's, or 0..3)"},
        {"paint past white", R"(, "opponentPaint": [2, 0, 0])", "Car0_AICar", "[Level].opponentPaint: each channel must be 0..1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = flowScene(3, 4);
        const std::string name = R"("levelName": "Track 1")";
        // Splices the case's fields in right after the name of level 1. The search text ends with
        // the closing quote, so it cannot match "Track 10". Should the generated scene ever spell
        // the field differently, find() returns npos and replace() throws std::out_of_range.
        text.replace(text.find(name), name.size(), name + c.fields);
        LogCapture log;
        load(text);
        frames(1);
        ASSERT_NE(Game::ins->getAICar(), nullptr);
        EXPECT_EQ(Game::ins->getAICar()->object().name(), c.car);
        const CarSetup* setup = Game::ins->getAICar()->getComponentInChildren<CarSetup>(true);
        ASSERT_NE(setup, nullptr);
        const Color body = setup->getBodyColor();
        // Compared in both directions: the paint must be on the car in the one case that names it
        // properly, and must not appear in the others, the rejected colour included.
        EXPECT_EQ(body.r == 0.1f && body.g == 0.6f && body.b == 0.2f, std::string(c.car) == "Car2_AICar");
        // Cases without an expected error must not log any complaint about the opponent's fields.
        if (c.error) EXPECT_TRUE(log.contains(c.error, LogLevel::Error)) << c.error;
        else EXPECT_EQ(log.count("[Level].opponent", LogLevel::Error), 0);
    }
}

TEST_F(GameFlow, AFreeRideHasNoOpponentAndStartsAQuarterSecondAfterTheTap) {
    // Level 1, the one an empty store plays, is made the free ride.
    start(3, 2, {1});
    EXPECT_EQ(Game::ins->getAICar(), nullptr);
    EXPECT_EQ(Game::ins->AICarCount, 0);
    const float tapTime = Time::time();
    tap({300, 300});
    const float started = timeUntil(GameState::Running, 2.0f);
    // The tolerance of 0.05 s is three frames at 60 per second.
    EXPECT_NEAR(started - tapTime, 0.25f, 0.05f);
}

TEST_F(GameFlow, TheCountdownCountsThreeTwoOneAndGoesAfterThreeAndAQuarterSeconds) {
    start();
    tap({300, 300});
    frames(1);
    ASSERT_EQ(GameManager::ins->gameState, GameState::Countdown);
    EXPECT_FALSE(active("GameCanvas/StartTextBg"));
    // Taken one frame after the tap, once the state is known to be Countdown.
    const float t0 = Time::time();
    std::vector<std::pair<std::string, float>> shown;
    for (int i = 0; i < 60 * 5; ++i) {
        engine.frame(1.0f / 60.0f);
        const std::string now = active("GameCanvas/CountdownTextBg") ? textOf("GameCanvas/CountdownTextBg/CountdownText") : "";
        // Records a text when it first appears and skips the frames where it is hidden or
        // unchanged, so the list holds one entry with its time for each thing shown.
        if (!now.empty() && (shown.empty() || shown.back().first != now)) shown.push_back({now, Time::time() - t0});
    }
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].first, "3");
    EXPECT_EQ(shown[1].first, "2");
    EXPECT_EQ(shown[2].first, "1");
    EXPECT_EQ(shown[3].first, "GO!");
    EXPECT_NEAR(shown[1].second - shown[0].second, 1.0f, 0.04f);
    // The loop runs 300 frames, or 5 s. GO! appears at 3.25 s and stays for a second, so by the
    // end of the loop it is gone again, as the last check expects.
    EXPECT_NEAR(shown[3].second, 3.25f, 0.05f);
    EXPECT_EQ(GameManager::ins->gameState, GameState::Running);
    EXPECT_TRUE(active("Canvas/Dashboard/SpeedPanel"));
    EXPECT_FALSE(active("GameCanvas/CountdownTextBg")) << "GO! shows for a second";
}

TEST_F(GameFlow, PauseHaltsTheCountdownAndResumesItWhereItStopped) {
    start();
    tap({300, 300});
    // One second of the 3.25 s is used up before the pause, which leaves the 2.25 s expected after
    // it.
    step(1.0f);
    GameManager::ins->showPauseWindow();
    EXPECT_EQ(Time::timeScale(), 0.0f);
    // 600 frames would be 10 s of play. With the time scale at 0 they must not move the countdown
    // at all.
    for (int i = 0; i < 600; ++i) engine.frame(1.0f / 60.0f);
    EXPECT_EQ(GameManager::ins->gameState, GameState::Paused);
    GameManager::ins->closePauseWindow();
    EXPECT_EQ(GameManager::ins->gameState, GameState::Countdown);
    // Measured from the moment of resuming, so the length of the pause has no part in the result.
    const float resumed = Time::time();
    const float started = timeUntil(GameState::Running, 4.0f);
    EXPECT_NEAR(started - resumed, 2.25f, 0.1f) << "the rest of the countdown, not all of it";
}

TEST_F(GameFlow, TapsOnTheInterfaceDoNotStartTheCountdown) {
    start();
    // The settings button sits near the top-right corner of the 1280x720 test screen.
    UiSystem& ui = scene().system<UiSystem>();
    frames(1);
    SceneObject* button = scene().find("GameCanvas/SettingsButton");
    ASSERT_NE(button, nullptr);
    // The button's middle is 100 units from the right and top edges on a layout 1080 units high.
    // At 720 pixels the scale is 2/3, so the point is about (1213, 67). The assertion below guards
    // this sum against a change of layout.
    Vec2 over{1280 - 100 * 720.0f / 1080, 100 * 720.0f / 1080};
    ASSERT_TRUE(ui.isPointerOverUi(over)) << "the test needs a point over the button";
    tap(over);
    step(0.5f);
    EXPECT_EQ(GameManager::ins->gameState, GameState::StartRunning);
    // A second tap beside the button does start the countdown, so the first was held back by the
    // interface and not lost on its way in.
    tap({400, 400});
    step(0.2f);
    EXPECT_EQ(GameManager::ins->gameState, GameState::Countdown);
}

TEST_F(GameFlow, InterstitialCadenceSharesOneCounter) {
    struct Case {
        const char* name;
        bool parking;
        bool fail;
        std::vector<int> counters;  // "AdsCounter" after each of four level ends
    };
    // The counter goes up by one at each level end and returns to 0 when an ad is due: every third
    // end gives 1, 2, 0, 1, and an ad at every end leaves it at 0 throughout.
    const Case cases[] = {
        {"race completions: every one", false, false, {0, 0, 0, 0}},
        {"parking completions: every second", true, false, {1, 0, 1, 0}},
        {"parking failures: every third", true, true, {1, 2, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Renewed once per case and not per run: the count has to survive the four scene loads
        // inside a case.
        store = PreferenceStore::openInMemory();
        Prefs::install(store.get());
        std::vector<int> seen;
        for (int run = 0; run < 4; ++run) {
            start();
            Game::ins->bParkingMission = c.parking;
            if (c.fail) GameManager::ins->OnLevelFailedAnimation();
            else GameManager::ins->OnLevelCompletedAnimation();
            seen.push_back(Prefs::getInt("AdsCounter", -1));
            // The ad is shown by a delayed call, so what is checked is whether that call is
            // pending, and it must be pending exactly when the counter has come back to 0.
            EXPECT_EQ(GameManager::ins->isInvoking(&GameManager::showInterstitial), seen.back() == 0);
        }
        EXPECT_EQ(seen, c.counters);
    }
}

TEST_F(GameFlow, TheFirstRaceCompletionShowsAnInterstitialHalfASecondLater) {
    ads::OfflineAdNetwork network({.latency = 0.1f, .interstitialCloseDelay = 1.0f});
    ads::AdServices::install(&network);
    // The network has no clock of its own, so each frame's poll has to pump it as well as start
    // the input frame; without the pump no ad would ever load.
    engine.pollInput = [&] {
        Input::beginFrame(1.0f / 60.0f);
        network.pump(1.0f / 60.0f);
    };
    start();
    step(0.5f);  // the interstitial loads
    GameManager::ins->OnLevelCompletedAnimation();
    // The checks at 0.4 s and 0.6 s bracket the half second. The second one also needs the ad
    // loaded by then, which the wait before the level end sees to.
    step(0.4f);
    EXPECT_FALSE(network.showingFullScreenAd());
    step(0.2f);
    EXPECT_TRUE(network.showingFullScreenAd());
    EXPECT_EQ(Prefs::getInt("AdsCounter", -1), 0);
    // The network is a local of this test, so the global must let go of it before it is destroyed.
    ads::AdServices::install(nullptr);
}

TEST_F(GameFlow, CompletionAndFailureTriggersAreIgnoredOnceTheLevelHasEnded) {
    GameManager& gm = start();
    // Setting the state by hand skips the tap and the countdown; the tests about level ends all
    // begin this way or straight from the start state.
    gm.gameState = GameState::Running;
    gm.OnLevelCompletedAnimation();
    EXPECT_EQ(gm.gameState, GameState::LevelCompletedAnimation);
    gm.OnLevelCompletedAnimation();  // the car crosses the finish again
    gm.OnLevelFailedAnimation();
    EXPECT_EQ(gm.gameState, GameState::LevelCompletedAnimation);
    // The end animation lasts about a second. Both triggers are tried during it and again after
    // it, since the level counts as ended in either state.
    step(1.1f);
    EXPECT_EQ(gm.gameState, GameState::LevelCompleted);
    gm.OnLevelCompletedAnimation();
    gm.OnLevelFailedAnimation();
    EXPECT_EQ(gm.gameState, GameState::LevelCompleted);
    EXPECT_FALSE(active("VehicleCanvas/Accelerate")) << "the driving controls go when the window opens";
}

TEST_F(GameFlow, TheLevelEndWindowAfterSuccessAndAfterFailure) {
    GameManager& gm = start();
    step(1.0f);  // the rewarded video loads
    gm.gameState = GameState::Running;
    gm.OnLevelCompletedAnimation();
    step(1.1f);
    EXPECT_TRUE(active("GameCanvas/LevelEndWindow"));
    EXPECT_FALSE(active("GameCanvas/LevelEndWindow/NextLevelButton")) << "only a parking mission with a next one";
    EXPECT_TRUE(active("GameCanvas/LevelEndWindow/RewardButton")) << "the offline network has a video loaded";
    EXPECT_FALSE(active("GameCanvas/LevelText"));
    EXPECT_FALSE(active("GameCanvas/SettingsButton"));
    EXPECT_EQ(textOf("GameCanvas/LevelEndWindow/Bg/TitleText"), "LEVEL COMPLETED");

    // A second scene for the failure, so nothing the completed run showed or hid carries over.
    GameManager& again = start();
    again.gameState = GameState::Running;
    again.OnLevelFailedAnimation();
    EXPECT_FALSE(active("GameCanvas/RestartButton"));
    step(1.1f);
    EXPECT_EQ(again.gameState, GameState::LevelFailed);
    EXPECT_EQ(textOf("GameCanvas/LevelEndWindow/Bg/TitleText"), "RACE FAILED");
    // The RestartButton in this list is the window's own; the one checked above sits directly on
    // the game canvas.
    for (const char* hidden : {"NextLevelButton", "Coins", "RestartButton", "RewardButton"})
        EXPECT_FALSE(active(std::string("GameCanvas/LevelEndWindow/") + hidden)) << hidden;
}

TEST_F(GameFlow, TheLevelEndWindowOfACompletedRaceAlwaysOffersAWayOn) {
    struct Case {
        const char* name;
        std::vector<std::string> build;
        bool menu, retry;
    };
    const Case cases[] = {
        {"no main menu in the build: the level again", {"Game"}, false, true},
        {"the main menu", {"MainMenu", "Game"}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the scene is started. Whether the menu is in this list decides which way out
        // the window offers, and one of the two buttons must always be there.
        engine.scenes().setBuildList(c.build);
        GameManager& gm = start();
        gm.gameState = GameState::Running;
        gm.OnLevelCompletedAnimation();
        step(1.1f);
        EXPECT_EQ(active("GameCanvas/LevelEndWindow/MainMenuButton"), c.menu);
        EXPECT_EQ(active("GameCanvas/LevelEndWindow/RestartButton"), c.retry);
    }
}

TEST_F(GameFlow, ALevelThatHasFailedCannotAlsoComplete) {
    Prefs::setInt("Money", 300);
    GameManager& gm = start();
    gm.gameState = GameState::Running;
    // 200 earned on top of 300 stored: were the completion to get through, the balance would read
    // 500.
    gm.addEarnedMoney(200);
    gm.OnLevelFailedAnimation();
    gm.OnLevelCompletedAnimation();  // the car touches the spot as it crashes
    EXPECT_EQ(gm.gameState, GameState::LevelFailedAnimation);
    // Calls the payout step itself and not its trigger, so the step has to refuse on its own,
    // first during the failure animation and then again once the window is open.
    gm.OnLevelCompleted();
    EXPECT_EQ(gm.gameState, GameState::LevelFailedAnimation);
    step(1.1f);
    EXPECT_EQ(gm.gameState, GameState::LevelFailed);
    gm.OnLevelCompleted();
    EXPECT_EQ(gm.gameState, GameState::LevelFailed);
    EXPECT_EQ(textOf("GameCanvas/LevelEndWindow/Bg/TitleText"), "RACE FAILED");
    EXPECT_EQ(Prefs::getInt("Money", 0), 300);
    EXPECT_EQ(Prefs::getInt("XP", 0), 0);
}

TEST_F(GameFlow, CompletionPaysTheRunAndTheLevelsExperienceButATestDrivePaysNoExperience) {
    struct Case {
        const char* name;
        int testLevel;
        int xp;
    };
    // Both cases play level 2, one as the stored level and one as a test level, so the 20
    // experience can only differ because of the test drive. A test level of -1 leaves the key
    // unset.
    for (const Case& c : {Case{"numbered level", -1, 20}, Case{"test drive", 2, 0}}) {
        SCOPED_TRACE(c.name);
        store = PreferenceStore::openInMemory();
        Prefs::install(store.get());
        Prefs::setInt("Money", 300);
        Prefs::setInt("CurrentLevel", 2);
        if (c.testLevel >= 0) Prefs::setInt("CurrentTestLevel", c.testLevel);
        GameManager& gm = start();
        gm.gameState = GameState::Running;
        gm.addEarnedMoney(1700);
        gm.OnLevelCompletedAnimation();
        step(1.1f);
        // The 300 already owned plus the 1700 of the run.
        EXPECT_EQ(Prefs::getInt("Money", 0), 2000);
        EXPECT_EQ(Prefs::getInt("XP", 0), c.xp);
    }
}

// A kill at any point of the payout leaves the money and the experience together.
TEST_F(GameFlow, AKillDuringThePayoutNeverKeepsTheMoneyWithoutTheExperience) {
    Prefs::setInt("Money", 300);
    Prefs::setInt("CurrentLevel", 2);
    GameManager& gm = start();
    gm.gameState = GameState::Running;
    gm.addEarnedMoney(1700);
    gm.OnLevelCompletedAnimation();
    // Set up after the level end was triggered and before the step in which the payout happens, so
    // the states it hands over are those around the payout.
    KillPoints kills;
    step(1.1f);
    kills.expectEach([](const PreferenceStore& s) -> std::string {
        const int money = s.getInt("Money", -1), xp = s.getInt("XP", 0);
        // Two states are allowed, all of the payout or none of it: 300 with 0, or 2000 with 20. An
        // empty string accepts a state; any other text describes the broken mixture.
        if ((money == 300 && xp == 0) || (money == 2000 && xp == 20)) return {};
        return "money " + std::to_string(money) + " with experience " + std::to_string(xp);
    });
    // The last state must be the paid one, otherwise a payout that never ran would satisfy the
    // check above.
    EXPECT_EQ(kills.last().getInt("XP", 0), 20);
}

// A cleared level pays its coins with the step to the next level, or neither.
TEST_F(GameFlow, AKillAsALevelIsClearedNeverPaysItsCoinsWithoutTheProgress) {
    Prefs::setInt("Coins", 40);
    GameManager& gm = start();
    gm.gameState = GameState::Running;
    KillPoints kills;
    // Clearing level 1 with 10 coins takes 40 to 50 and the level from 1 to 2. The store has no
    // level yet, hence the default of 1 for the state before.
    Game::ins->OnLevelCleared(10);
    kills.expectEach([](const PreferenceStore& s) -> std::string {
        const int coins = s.getInt("Coins", -1), level = s.getInt("CurrentLevel", 1);
        if ((coins == 40 && level == 1) || (coins == 50 && level == 2)) return {};
        return std::to_string(coins) + " coins at level " + std::to_string(level);
    });
    EXPECT_EQ(kills.last().getInt("CurrentLevel", 1), 2);
}

// The wallet at its limits: a sum stops at the largest int instead of wrapping round to a
// negative balance, and a negative amount or a spend of more than the balance is refused with an
// error line, changing nothing.
TEST_F(GameFlow, TheWalletStopsAtTheIntRangeAndRefusesNegativeAndOversizedAmounts) {
    constexpr int kMax = std::numeric_limits<int>::max();
    // Goes straight to the payout without the animation, so money and experience are stored by the
    // time it returns.
    const auto payout = [](GameManager& gm) {
        gm.gameState = GameState::Running;
        gm.addEarnedMoney(1700);
        gm.OnLevelCompleted();  // level 2: 20 experience
    };
    struct Case {
        const char* name;
        // The first three numbers are stored before the scene starts and the later three are
        // expected afterwards. `refused` stands for exactly one error line with that word, and
        // false for none.
        int money, xp, coins;
        std::function<void(GameManager&)> run;
        int moneyAfter, xpAfter, coinsAfter;
        bool refused;
    };
    // kMax - 1700 plus a run of 1700 lands exactly on the limit and passes as a normal sum. kMax -
    // 5 plus 20 experience would go beyond it and stops at kMax; stopping there is not a refusal,
    // so no error is logged.
    const Case cases[] = {
        {"a payout on the largest money", kMax, 0, 0, payout, kMax, 20, 0, false},
        {"a payout one short of the largest money", kMax - 1700, 0, 0, payout, kMax, 20, 0, false},
        {"experience at its limit", 0, kMax - 5, 0, payout, 1700, kMax, 0, false},
        {"the rewarded doubling of a huge run", kMax - 100, 0, 0,
         [](GameManager& gm) {
             // Here both the stored money and the run are close to the limit, so the reward has to
             // hold back more than one sum.
             gm.addEarnedMoney(kMax);
             gm.OnUserEarnedReward({});
         },
         kMax, 0, 0, false},
        {"daily coins at the limit", 0, 0, kMax - 1, [](GameManager& gm) { gm.OnDailyRewardCoins(100); }, 0, 0, kMax, false},
        {"a pick-up at the limit", 0, 0, kMax,
         [](GameManager& gm) {
             gm.gameState = GameState::Running;
             Game::ins->collectBonus(5);
         },
         0, 0, kMax, false},
        {"spending every coin", 0, 0, 30,
         [](GameManager& gm) {
             EXPECT_TRUE(gm.spendCoins(30));
             gm.saveCoins();
         },
         0, 0, 0, false},
        {"spending one coin more than owned", 0, 0, 30,
         [](GameManager& gm) {
             // Saving after the refused spend shows that neither the balance in memory nor the
             // stored one was touched.
             EXPECT_FALSE(gm.spendCoins(31));
             gm.saveCoins();
         },
         0, 0, 30, true},
        {"spending a negative amount of coins", 0, 0, 30,
         [](GameManager& gm) {
             EXPECT_FALSE(gm.spendCoins(-5));
             gm.saveCoins();
         },
         0, 0, 30, true},
        {"spending the most negative amount", 0, 0, 30,
         [](GameManager& gm) {
             // The smallest int has no positive counterpart, so code that negated the amount
             // before testing its sign would overflow.
             EXPECT_FALSE(gm.spendCoins(std::numeric_limits<int>::min()));
             gm.saveCoins();
         },
         0, 0, 30, true},
        {"adding a negative amount of coins", 0, 0, 30,
         [](GameManager& gm) {
             gm.addCoins(-5);
             gm.saveCoins();
         },
         0, 0, 30, true},
        {"spending more money than owned", 10, 0, 0,
         [](GameManager& gm) {
             EXPECT_FALSE(gm.spendMoney(11));
             gm.saveMoney();
         },
         10, 0, 0, true},
        {"adding negative experience", 0, 7, 0,
         [](GameManager& gm) {
             // 7 - 8 would be -1 if the amount were simply added.
             gm.addXP(-8);
             gm.saveXP();
         },
         0, 7, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store = PreferenceStore::openInMemory();
        Prefs::install(store.get());
        Prefs::setInt("Money", c.money);
        Prefs::setInt("XP", c.xp);
        Prefs::setInt("Coins", c.coins);
        Prefs::setInt("CurrentLevel", 2);
        GameManager& gm = start();
        // Opened after the start, so that lines logged while the scene is built do not count as
        // refusals.
        LogCapture cap;
        c.run(gm);
        EXPECT_EQ(Prefs::getInt("Money", -1), c.moneyAfter);
        EXPECT_EQ(Prefs::getInt("XP", -1), c.xpAfter);
        EXPECT_EQ(Prefs::getInt("Coins", -1), c.coinsAfter);
        // The coins in memory must agree with the stored ones, or a later save would bring the
        // difference back.
        EXPECT_EQ(gm.getCoins(), c.coinsAfter);
        EXPECT_EQ(cap.count("refused", LogLevel::Error), c.refused ? 1 : 0);
    }
}

TEST_F(GameFlow, FailurePaysNothing) {
    Prefs::setInt("Money", 300);
    GameManager& gm = start();
    gm.gameState = GameState::Running;
    gm.addEarnedMoney(1700);
    // The 1700 earned are dropped with the failure; the balance stays at the 300 it had before the
    // run.
    gm.OnLevelFailedAnimation();
    step(1.1f);
    EXPECT_EQ(Prefs::getInt("Money", 0), 300);
    EXPECT_EQ(Prefs::getInt("XP", 0), 0);
}

TEST_F(GameFlow, TheCoinCounterCountsUpInFortyTwoSteps) {
    GameManager& gm = start();
    std::vector<std::string> shown;
    gm.addCoins(500);
    gm.updateCoinsTextAnimated();
    // Read before any frame has run: the request itself already shows the first step.
    shown.push_back(textOf("GameCanvas/Coins/Text"));
    for (int i = 0; i < 60 * 3; ++i) {
        engine.frame(1.0f / 60.0f);
        const std::string now = textOf("GameCanvas/Coins/Text");
        // Just the changes are recorded, so the length of the list is the number of steps.
        if (now != shown.back()) shown.push_back(now);
    }
    ASSERT_GE(shown.size(), 4u);
    // The steps fit a tenth of what is left, rounded down, plus one: 500 gives 51, the remaining
    // 449 give 45 for 96, and 404 give 41 for 137. The extra one is what lets the count reach 500
    // instead of stalling when fewer than ten are left; followed to the end it takes 42 steps.
    EXPECT_EQ(shown[0], "51");
    EXPECT_EQ(shown[1], "96");
    EXPECT_EQ(shown[2], "137");
    EXPECT_EQ(shown.back(), "500");
    EXPECT_EQ(shown.size(), 42u);

    // A balance that went down is shown at once.
    gm.spendCoins(200);
    gm.updateCoinsTextAnimated();
    EXPECT_EQ(textOf("GameCanvas/Coins/Text"), "300");
}

TEST_F(GameFlow, AnEarnedMoneyRequestDuringTheAnimationIsIgnoredUntilTheNext) {
    GameManager& gm = start();
    const std::string label = "Canvas/Dashboard/MoneyPanel/MoneyText";
    gm.addEarnedMoney(500);
    gm.updateEarnedTextAnimated();
    // 1,000 is now earned while the first count is still heading for 500. The second request does
    // not change its goal, so the label comes to rest at 500.
    gm.addEarnedMoney(500);
    gm.updateEarnedTextAnimated();  // ignored: one is running
    step(3.0f);
    EXPECT_EQ(textOf(label), "500");
    EXPECT_FALSE(gm.moneyAnimation);
    gm.addEarnedMoney(1000);
    gm.updateEarnedTextAnimated();
    frames(1);
    std::string digits;
    for (char ch : textOf(label))
        if (ch != ',') digits.push_back(ch);
    const int first = std::stoi(digits);
    // The label stood at 500, so a count that went on from there would not necessarily begin above
    // 1,000.
    EXPECT_GT(first, 1000) << "the next count starts from the newer amount";
    step(3.0f);
    EXPECT_EQ(textOf(label), "2,000");
}

TEST_F(GameFlow, TheRewardedVideoDoublesTheRunAndResetsTheAdCounter) {
    ads::OfflineAdNetwork network({.latency = 0.1f, .rewardedSeconds = 1.0f});
    ads::AdServices::install(&network);
    engine.pollInput = [&] {
        Input::beginFrame(1.0f / 60.0f);
        network.pump(1.0f / 60.0f);
    };
    // Any value but 0 serves here, as the counter must be seen to change.
    Prefs::setInt("AdsCounter", 1);
    GameManager& gm = start();
    step(0.3f);
    gm.gameState = GameState::Running;
    gm.addEarnedMoney(1700);
    gm.OnLevelCompletedAnimation();
    step(3.0f);
    EXPECT_EQ(Prefs::getInt("Money", 0), 1700);
    // Closed before the video is asked for, so that the two full-screen ads do not meet.
    network.closeFullScreen(true);  // the completion's interstitial

    // Set to 1 once more, because the completion has already moved the counter; the 0 read later
    // is then the reward's doing.
    Prefs::setInt("AdsCounter", 1);
    gm.watchAdForReward();
    EXPECT_FALSE(active("GameCanvas/LevelEndWindow/RewardButton"));
    EXPECT_EQ(PrimaryAds::ins->rewardType, "X2");
    // The video runs for 1.0 s, so at 1.2 s the reward has been granted, before the ad is closed.
    step(1.2f);  // the video plays out and pays
    network.closeFullScreen();
    // The run of 1700 is paid a second time, and the run's own total doubles with it.
    EXPECT_EQ(Prefs::getInt("Money", 0), 3400);
    EXPECT_EQ(gm.earnedMoney, 3400);
    EXPECT_EQ(Prefs::getInt("AdsCounter", -1), 0);
    step(3.0f);
    EXPECT_EQ(textOf("Canvas/Dashboard/MoneyPanel/MoneyText"), "3,400");
    EXPECT_FALSE(PrimaryAds::ins->isRewardedAdLoaded()) << "one rewarded video per scene";
    // The network dies with this test, so it has to be uninstalled first.
    ads::AdServices::install(nullptr);
}

TEST_F(GameFlow, DialogsWireTheirButtonsAndCloseCleanly) {
    GameManager& gm = start();
    int yes = 0, no = 0;
    gm.showConfirmationDialog("BUY?", [&] { ++yes; }, [&] { ++no; });
    // The handlers add 10 this time, so the total tells them apart: 10 means the new one alone
    // ran, while 11 would mean that both were wired to the button.
    gm.showConfirmationDialog("BUY NOW?", [&] { yes += 10; }, [&] { no += 10; });  // shown again: rewired
    EXPECT_EQ(textOf("GameCanvas/ConfirmationDialog/Image/Text"), "BUY NOW?");
    scene().findIncludingInactive("GameCanvas/ConfirmationDialog/Image/YesButton")->getComponent<Button>()->click();
    EXPECT_EQ(yes, 10);
    gm.closeConfirmationDialog();
    EXPECT_FALSE(active("GameCanvas/ConfirmationDialog"));
    // The text is emptied on closing, so an old question cannot show up in the next dialog.
    EXPECT_EQ(textOf("GameCanvas/ConfirmationDialog/Image/Text"), "");

    gm.showMessageDialog("YOU DON'T HAVE ENOUGH FUNDS.");
    EXPECT_TRUE(active("GameCanvas/MessageDialog"));
    scene().find("GameCanvas/MessageDialog/Image/CloseButton")->getComponent<Button>()->click();
    EXPECT_FALSE(active("GameCanvas/MessageDialog"));
}

TEST_F(GameFlow, TheShopWindowPausesTheRaceAndRestoresItsState) {
    GameManager& gm = start();
    gm.addCoins(75);
    gm.showShopWindow();
    // The state is Paused as with the pause window, but here the clock keeps running, which the
    // check on the time scale sets apart.
    EXPECT_EQ(gm.gameState, GameState::Paused);
    EXPECT_EQ(textOf("GameCanvas/ShopWindow/Coins/Text"), "75");
    EXPECT_EQ(Time::timeScale(), 1.0f) << "the shop does not stop time";
    gm.closeShopWindow();
    // Closing goes back to the state found on opening, here still waiting for the tap, and not
    // simply to Running.
    EXPECT_EQ(gm.gameState, GameState::StartRunning);
}

TEST_F(GameFlow, TheShopDuringTheCountdownLetsItCarryOn) {
    GameManager& gm = start();
    tap({300, 300});
    const float tapped = Time::time();
    step(1.0f);
    gm.showShopWindow();
    // During the countdown the shop must leave the state alone: the count goes on behind the
    // window and would otherwise be stopped or begun again on closing.
    EXPECT_EQ(gm.gameState, GameState::Countdown);
    step(0.5f);
    gm.closeShopWindow();
    EXPECT_EQ(gm.gameState, GameState::Countdown);
    tap({300, 300});  // a tap after closing the shop starts nothing
    int gos = 0;
    bool wasGo = false;
    float started = -1;
    for (int i = 0; i < 60 * 6; ++i) {
        engine.frame(1.0f / 60.0f);
        if (started < 0 && gm.gameState == GameState::Running) started = Time::time();
        const bool go = active("GameCanvas/CountdownTextBg") && textOf("GameCanvas/CountdownTextBg/CountdownText") == "GO!";
        // Counts the frames where GO! newly appears, so a text that stays up for a second counts
        // once and a second countdown would make it two.
        if (go && !wasGo) ++gos;
        wasGo = go;
        // Checked in every frame, since a short fall back to the waiting state would not be seen
        // in the final state.
        ASSERT_NE(gm.gameState, GameState::StartRunning) << "back to waiting for a tap at " << Time::time() - tapped << " s";
    }
    // Counted from the first tap, so the second and a half spent before and in the shop is part of
    // the 3.25 s.
    EXPECT_NEAR(started - tapped, 3.25f, 0.05f) << "the countdown carried on through the shop";
    EXPECT_EQ(gos, 1);
    EXPECT_EQ(gm.gameState, GameState::Running);
}

TEST_F(GameFlow, RandomLevelsStartBetweenTwentyOneAndThreeBelowTheLast) {
    start(30, 1);
    std::set<int> starts;
    for (int i = 0; i < 200; ++i) {
        // Without the last random level each call has to draw a new starting point; with it, the
        // call would walk on from there.
        Prefs::deleteKey("LastRandomLevel");
        Game::ins->initRandomLevel();
        starts.insert(Prefs::getInt("PlayRandomLevel", 0));
    }
    // With 30 levels the range is 21 to 30 - 3 = 27, seven values. If they are equally likely, the
    // chance that 200 draws miss one is far below one in a billion.
    EXPECT_EQ(*starts.begin(), 21);
    EXPECT_EQ(*starts.rbegin(), 27);
    EXPECT_EQ(starts.size(), 7u);
    // Past the second-to-last level the walk starts again at random.
    Prefs::setInt("LastRandomLevel", 28);
    Game::ins->initRandomLevel();
    EXPECT_LE(Prefs::getInt("PlayRandomLevel", 0), 27);
}

TEST_F(GameFlow, RandomLevelsAlwaysNameALevelThatExists) {
    // With ten levels the range from 21 to three below the last is empty, so the choice must still
    // fall back to a level between 1 and 10. The last random level is kept between the calls here,
    // so the walk is tested too and not just its start.
    start(10, 1);
    for (int i = 0; i < 30; ++i) {
        Game::ins->initRandomLevel();
        const int r = Prefs::getInt("PlayRandomLevel", 0);
        ASSERT_GE(r, 1);
        ASSERT_LE(r, 10);
        EXPECT_EQ(Prefs::getInt("LastRandomLevel", 0), r);
    }
}

// Every operation that writes the game record commits it before it returns: a value read back
// through Prefs would also come from writes never saved, so the check is what is left pending.
TEST_F(GameFlow, EveryWriterOfTheGameRecordLeavesNothingUnsaved) {
    struct Case {
        const char* name;
        // One level makes the first also the last, which is how the case of the last level cleared
        // takes its own path.
        int levels;
        std::function<void(GameManager&)> run;
    };
    const Case cases[] = {
        {"saveCoins", 3, [](GameManager& gm) { gm.addCoins(5); gm.saveCoins(); }},
        {"saveMoney", 3, [](GameManager& gm) { gm.addMoney(50); gm.saveMoney(); }},
        {"saveXP", 3, [](GameManager& gm) { gm.addXP(7); gm.saveXP(); }},
        {"saveLevelProgress", 3, [](GameManager& gm) { gm.setNextLevel(2); gm.saveLevelProgress(); }},
        {"daily reward coins", 3, [](GameManager& gm) { gm.OnDailyRewardCoins(20); }},
        {"rewarded video", 3, [](GameManager& gm) { gm.OnUserEarnedReward({}); }},
        {"rate the game", 3, [](GameManager& gm) { gm.rateGame(); }},
        {"reset the game", 3, [](GameManager& gm) { gm.resetGame(); }},
        {"completion's ad counter", 3, [](GameManager& gm) { gm.OnLevelCompletedAnimation(); }},
        {"failure's ad counter", 3, [](GameManager& gm) { gm.OnLevelFailedAnimation(); }},
        {"next parking level", 3, [](GameManager&) { GameManager::ins->playNextParkingLevel(); }},
        {"level cleared", 3, [](GameManager&) { Game::ins->OnLevelCleared(10); }},
        {"last level cleared", 1, [](GameManager&) { Game::ins->OnLevelCleared(10); }},
        {"random level", 3, [](GameManager&) { Game::ins->initRandomLevel(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store = PreferenceStore::openInMemory();
        Prefs::install(store.get());
        GameManager& gm = start(c.levels, 1);
        // Comes directly before the operation being checked: here after the start, and below
        // before the second start, where building the level is itself the operation.
        keepStored();
        c.run(gm);
        expectSaved(c.name);
    }
    // Building a numbered level switches the random level off, and saves that. The run before has
    // put the free car on record, so no save of the car's comes after the level's.
    store = PreferenceStore::openInMemory();
    Prefs::install(store.get());
    start(3, 1);
    // Set after the first start and before the second, so the 0 found afterwards is written by the
    // second build.
    Prefs::setInt("PlayRandomLevel", 2);
    keepStored();
    start(3, 1);
    EXPECT_EQ(Prefs::getInt("PlayRandomLevel", -1), 0);
    expectSaved("building a numbered level");
}

}  // namespace
}  // namespace cs::test

namespace cs::test {
namespace {

// Adds a key press to the flow fixture. The back key is tried against the same scenes and states
// as the taps.
class BackKey : public GameFlow {
protected:
    /// One press of `key` (down one frame, up the next), through the same input path the game reads.
    void press(Key key = Key::Escape) {
        auto script = std::make_shared<ScriptedInput>();
        script->holdKey(0, key, 1.0f / 60.0f);
        Input::play(script);
        // Two frames, so the key is up again when this returns and the next press counts as a new
        // one.
        frames(2);
    }
};

TEST_F(BackKey, PausesARunningLevelAndResumesFromThePauseWindow) {
    // Escape and the Back key must do the same, so the whole round is played with each.
    for (Key key : {Key::Escape, Key::Back}) {
        SCOPED_TRACE(keyName(key));
        GameManager& gm = start();
        tap({300, 300});
        // The helper returns -1 when the level never starts, so zero or more means that it is
        // running.
        ASSERT_GE(timeUntil(GameState::Running, 5.0f), 0.0f);
        press(key);
        EXPECT_EQ(gm.gameState, GameState::Paused);
        EXPECT_TRUE(active("GameCanvas/PauseWindow"));
        EXPECT_EQ(Time::timeScale(), 0.0f);
        // The press is over by now. The extra frames would show it being handled a second time,
        // which would close the window again.
        frames(3);  // one press, one step back
        EXPECT_EQ(gm.gameState, GameState::Paused);
        press(key);
        EXPECT_EQ(gm.gameState, GameState::Running);
        EXPECT_FALSE(active("GameCanvas/PauseWindow"));
        EXPECT_EQ(Time::timeScale(), 1.0f);
    }
}

TEST_F(BackKey, ClosesTheTopmostWindowFirstAndOnlyThat) {
    GameManager& gm = start();
    // Opened from the bottom up, shop, question and message, so the presses must take them away in
    // the reverse order.
    gm.showShopWindow();
    int yes = 0, no = 0;
    gm.showConfirmationDialog("BUY?", [&] { ++yes; }, [&] { ++no; });
    gm.showMessageDialog("YOU DON'T HAVE ENOUGH FUNDS.");

    press();
    EXPECT_FALSE(active("GameCanvas/MessageDialog"));
    EXPECT_TRUE(active("GameCanvas/ConfirmationDialog"));
    press();
    EXPECT_FALSE(active("GameCanvas/ConfirmationDialog"));
    EXPECT_EQ(no, 1) << "back answers no";
    EXPECT_EQ(yes, 0);
    EXPECT_TRUE(active("GameCanvas/ShopWindow"));
    press();
    EXPECT_FALSE(active("GameCanvas/ShopWindow"));
    EXPECT_EQ(gm.gameState, GameState::StartRunning) << "the shop gave its state back";
    // The press that closed the shop must not also open the pause window beneath it.
    EXPECT_FALSE(active("GameCanvas/PauseWindow"));
}

TEST_F(BackKey, LeavesAnEndedLevelsWindowStanding) {
    GameManager& gm = start();
    // Fails the level straight from the waiting state; the 1.5 s then carry it past the animation
    // to the open window.
    gm.OnLevelFailedAnimation();
    step(1.5f);
    ASSERT_EQ(gm.gameState, GameState::LevelFailed);
    press();
    EXPECT_EQ(gm.gameState, GameState::LevelFailed);
    EXPECT_TRUE(active("GameCanvas/LevelEndWindow"));
    EXPECT_FALSE(active("GameCanvas/PauseWindow"));
}

// The shipped gameplay scene, with its settings window and the settings manager behind it.
class ShippedBackKey : public BackKey {
protected:
    ShippedBackKey() {
        // Copies the shipped content into the fixture's content directory before the test body
        // loads anything, replacing files of the same name.
        std::filesystem::copy(COUNTERSTEER_CONTENT_DIR, content,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
};

TEST_F(ShippedBackKey, ClosesTheSettingsOpenedFromThePauseWindowAndThenPausesAgain) {
    ASSERT_TRUE(engine.scenes().loadBuildList());
    // Loaded by its name, so the build list has to be read first.
    ASSERT_TRUE(engine.scenes().loadSceneNow("Game"));
    frames(1);
    GameManager& gm = *GameManager::ins;
    press();
    ASSERT_TRUE(active("GameCanvas/PauseWindow"));
    // Searched for inside the pause window, as the game canvas has a SettingsButton of its own.
    scene().find("GameCanvas/PauseWindow")->find("SettingsButton")->getComponent<Button>()->click();
    ASSERT_TRUE(active("GameCanvas/SettingsWindow"));
    EXPECT_EQ(Time::timeScale(), 0.0f);
    press();
    // One press leaves the settings for the game itself: the pause window does not come back, time
    // runs again and the level returns to waiting for its tap. The next press then pauses as if
    // for the first time.
    EXPECT_FALSE(active("GameCanvas/SettingsWindow"));
    EXPECT_FALSE(active("GameCanvas/PauseWindow"));
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(gm.gameState, GameState::StartRunning);
    press();
    EXPECT_TRUE(active("GameCanvas/PauseWindow"));
    EXPECT_EQ(gm.gameState, GameState::Paused);
}

TEST(BackNavigationHandlers, TheNewestHandlerGoesFirstAndAUsedPressStops) {
    std::vector<std::string> calls;
    int gameOwner = 0, garageOwner = 0;
    // The address of a local serves as each handler's key, and removal needs the same address.
    BackNavigation::add(&gameOwner, [&] { calls.push_back("game"); return true; });
    bool garageHasWindow = true;
    // std::exchange returns the old value and leaves false behind, so this handler uses the first
    // press and passes on the second, like a window that closes once. That gives garage for the
    // first press, then garage and game for the second.
    BackNavigation::add(&garageOwner, [&] { calls.push_back("garage"); return std::exchange(garageHasWindow, false); });
    EXPECT_TRUE(BackNavigation::dispatch());
    EXPECT_TRUE(BackNavigation::dispatch());
    EXPECT_EQ(calls, (std::vector<std::string>{"garage", "garage", "game"}));
    // Both handlers capture locals by reference, so they have to be removed before the test
    // returns. With none left, a press is reported as unused.
    BackNavigation::remove(&gameOwner);
    BackNavigation::remove(&garageOwner);
    EXPECT_FALSE(BackNavigation::dispatch());
}

}  // namespace
}  // namespace cs::test
