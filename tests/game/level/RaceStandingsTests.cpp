// The race position and what the level end card says about the result: the course measure and the
// time gap on their own, then the shipped gameplay scene driven as a player would meet it (the live
// position panel, the card after first and second place, failures, the way on, the restart
// question, a parking mission's dashboard and card, and the banner kept off the dashboard).

#include <cmath>
#include <filesystem>
#include <string>

#include "core/ads/AdOverlay.h"
#include "core/foundation/Log.h"
#include "core/input/Input.h"
#include "core/physics/Collider.h"
#include "core/prefs/PreferenceStore.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneManager.h"
#include "core/scene/Time.h"
#include "core/ui/Button.h"
#include "core/ui/Canvas.h"
#include "core/ui/Image.h"
#include "core/ui/RectTransform.h"
#include "core/ui/Text.h"
#include "flow/GameManager.h"
#include "game/GameScene.h"
#include "level/Game.h"
#include "level/ParkChecker.h"
#include "level/RaceGap.h"
#include "level/RaceStandings.h"
#include "level/Timer.h"
#include "services/PrimaryAds.h"
#include "vehicle/DriftController.h"

namespace cs::test {
namespace {

// A 100 x 100 m square, 400 m round, marker 1 at the origin, driven anticlockwise seen from above.
RouteLoop square() { return RouteLoop({{0, 0, 0}, {0, 0, 100}, {100, 0, 100}, {100, 0, 0}}); }

/// A car on the square at `speed` m/s along the course, from `start` m, sampled every 0.1 s.
void drive(CourseProgress& car, const RouteLoop& loop, float start, float speed, float from, float to) {
    auto at = [](float d) {
        d = std::fmod(std::fmod(d, 400.0f) + 400.0f, 400.0f);
        if (d < 100) return Vec3{0, 0, d};
        if (d < 200) return Vec3{d - 100, 0, 100};
        if (d < 300) return Vec3{100, 0, 300 - d};
        return Vec3{400 - d, 0, 0};
    };
    for (float t = from; t <= to + 1e-4f; t += 0.1f) car.sample(loop, at(start + speed * (t - from)), t);
}

TEST(RaceGap, TheGapIsTheTimeSinceTheLeaderPassedWhereTheOtherCarIs) {
    struct Case {
        const char* name;
        float playerStart, playerSpeed, otherStart, otherSpeed, at;
        int place;
        float gap;
    };
    const Case cases[] = {
        {"same speed, 40 m ahead at 20 m/s", 40, 20, 0, 20, 10, 1, 2.0f},
        {"same speed, 40 m behind", 0, 20, 40, 20, 10, 2, -2.0f},
        // The leader at 20 m/s passed the trailer's point (150 m) at 7.5 s; it is 10 s now.
        {"a faster leader pulls away", 0, 20, 0, 15, 10, 1, 2.5f},
        {"side by side", 0, 20, 0, 20, 10, 1, 0.0f},
        // A lap and 20 m ahead: the leader was at the trailer's point 21 s ago (420 m at 20 m/s).
        {"lapped", 0, 40, 0, 20, 21, 1, 10.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RouteLoop loop = square();
        CourseProgress player, other;
        drive(player, loop, c.playerStart, c.playerSpeed, 0, c.at);
        drive(other, loop, c.otherStart, c.otherSpeed, 0, c.at);
        const Standing s = standingOf(player, other, c.at);
        EXPECT_EQ(s.place, c.place);
        EXPECT_NEAR(s.gap, c.gap, 0.06f);
    }
}

TEST(RaceGap, ProgressRunsOnAcrossTheFirstMarkerAndAGridBehindItIsNotALapAhead) {
    const RouteLoop loop = square();
    ASSERT_FLOAT_EQ(loop.length(), 400);
    CourseProgress car;
    car.sample(loop, {5, 0, 0}, 0);  // on the last side, 5 m short of marker 1
    EXPECT_NEAR(car.progress(), -5, 1e-3);
    car.sample(loop, {0, 0, 10}, 0.5f);
    EXPECT_NEAR(car.progress(), 10, 1e-3);
    for (float d = 20; d <= 400; d += 20) car.sample(loop, d < 100 ? Vec3{0, 0, d} : d < 200 ? Vec3{d - 100, 0, 100} : d < 300 ? Vec3{100, 0, 300 - d} : Vec3{400 - d, 0, 0}, d / 20);
    car.sample(loop, {0, 0, 15}, 21);
    EXPECT_NEAR(car.progress(), 415, 1e-3) << "a lap on, not back at 15 m";
    car.sample(loop, {3, 0, 0}, 22);  // reversing over the line takes the lap back
    EXPECT_NEAR(car.progress(), 397, 1e-3);
    EXPECT_NEAR(*car.timeAt(200), 10, 1e-3);
    EXPECT_FLOAT_EQ(*car.timeAt(-50), 0) << "before the first sample: the first sample's time";
    EXPECT_FALSE(car.timeAt(500).has_value()) << "nowhere it has not been";
}

TEST(RaceGap, AHairpinDoesNotMakeTheCarJumpToTheOtherLeg) {
    // Out along x = 0 and back along x = 6: at the far end of the outward leg the return leg is
    // 6 m away, closer than the marker the car is driving past.
    const RouteLoop loop({{0, 0, 0}, {0, 0, 20}, {0, 0, 40}, {0, 0, 60}, {0, 0, 80}, {0, 0, 100}, {6, 0, 100},
                          {6, 0, 80}, {6, 0, 60}, {6, 0, 40}, {6, 0, 20}, {6, 0, 0}});
    CourseProgress car;
    for (float z = 0; z <= 60; z += 5) car.sample(loop, {2.9f, 0, z}, z / 10);
    EXPECT_NEAR(car.progress(), 60, 1e-3) << "kept to the leg it was on";
}

TEST(RaceGap, TheLabelsReadAsTheDashboardAndTheCardShowThem) {
    struct Case {
        float gap;
        const char* text;
    };
    for (const Case c : {Case{2.44f, "+2.4 s"}, Case{-1.76f, "-1.8 s"}, Case{-0.04f, "+0.0 s"}, Case{0, "+0.0 s"},
                         Case{-183.25f, "-183.3 s"}}) {
        SCOPED_TRACE(c.gap);
        EXPECT_EQ(RaceStandings::gapText(c.gap), c.text);
    }
    EXPECT_EQ(RaceStandings::placeText(1), "1ST");
    EXPECT_EQ(RaceStandings::placeText(2), "2ND");
    EXPECT_EQ(RaceStandings::resultText(1, 2.43f), "1ST PLACE  \u2022  WON BY 2.4 s");
    EXPECT_EQ(RaceStandings::resultText(2, 180), "2ND PLACE  \u2022  180.0 s BEHIND THE WINNER");
    EXPECT_EQ(RaceStandings::resultText(1, -1), "1ST PLACE");
}

// The shipped gameplay scene, with the main menu in the build list as in the game.
class ShippedRace : public GameScene {
protected:
    ShippedRace() {
        std::filesystem::copy(COUNTERSTEER_CONTENT_DIR, content,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
    GameManager& play(int level, int mission = 1) {
        Prefs::setInt("CurrentLevel", level);
        Prefs::setInt("CurrentLevelIndex", mission);
        keepStored();
        EXPECT_TRUE(engine.scenes().loadBuildList());
        EXPECT_TRUE(engine.scenes().loadSceneNow("Game"));
        frames(1);
        return *GameManager::ins;
    }
    void go() {
        GameManager::ins->OnGameStarted();
        frames(1);
    }
    std::string card(const std::string& path) { return textOf("GameCanvas/LevelEndWindow/" + path); }
    bool onCard(const std::string& path) { return active("GameCanvas/LevelEndWindow/" + path); }
    /// The player crosses the line for the last time at `clock` s of the race clock (now when negative).
    void finish(float clock = -1) {
        DriftController& car = *Game::ins->getPlayerCar();
        if (clock >= 0) Timer::ins->elapsedTime = clock;
        car.lapsCompleted = car.totalLaps - 1;
        car.checkPointsCompleted = car.totalCheckPoints;
        car.OnTrackFinish();
        step(1.1f);
    }
    Vec2 rectOf(const std::string& path) {
        SceneObject* o = scene().findIncludingInactive(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? o->getComponent<RectTransform>()->anchoredPosition : Vec2{};
    }
    Button& button(const std::string& path) {
        SceneObject* o = scene().findIncludingInactive(path);
        EXPECT_NE(o, nullptr) << path;
        return *o->getComponent<Button>();
    }
};

TEST_F(ShippedRace, ThePositionPanelFollowsTheRaceLiveAndOftenEnough) {
    play(1);
    EXPECT_FALSE(active("Canvas/Dashboard/PositionPanel")) << "nothing to stand against before the start";
    go();
    // The player sits still; the opponent drives off.
    std::string last;
    int changes = 0;
    for (int i = 0; i < 60 * 4; ++i) {
        frames(1);
        const std::string gap = textOf("Canvas/Dashboard/PositionPanel/GapText");
        if (gap != last) ++changes;
        last = gap;
    }
    ASSERT_TRUE(active("Canvas/Dashboard/PositionPanel"));
    EXPECT_EQ(textOf("Canvas/Dashboard/PositionPanel/PlaceText"), "2ND");
    ASSERT_EQ(last.front(), '-') << last;
    const float behind = -std::stof(last);
    // The opponent left the grid next to the player: it passed the player's point about as long
    // ago as the race has run.
    EXPECT_GT(behind, 2.5f) << last;
    EXPECT_LE(behind, Timer::ins->getElapsedTime() + 0.05f) << last;
    EXPECT_GE(changes, 8) << "four seconds of race, at least twice a second";
}

TEST_F(ShippedRace, SecondPlaceReadsPlainlyOnTheCardAndKeepsItsPayout) {
    play(1);
    go();
    // The opponent finishes a minute in; its own lap time runs on after that, as in the game.
    step(0.5f);
    DriftController& ai = *Game::ins->getAICar();
    Timer::ins->elapsedTime = 60;
    ai.lapsCompleted = ai.totalLaps;
    ai.trackCompleted = true;
    step(0.1f);
    ai.lapTime = 239;
    finish(240);
    EXPECT_EQ(card("Bg/TitleText"), "LEVEL COMPLETED");
    ASSERT_TRUE(onCard("ResultText"));
    EXPECT_EQ(card("ResultText"), "2ND PLACE  \u2022  180.0 s BEHIND THE WINNER");
    EXPECT_EQ(GameManager::ins->earnedMoney, 1000) << "a first best lap (+500) and second place (+500)";
    for (const char* b : {"RetryButton", "MainMenuButton", "NextTrackButton", "RewardButton", "RateButton", "Coins"})
        EXPECT_TRUE(onCard(b)) << b;
    EXPECT_FALSE(active("Canvas/Dashboard/PositionPanel")) << "the race is over";
}

TEST_F(ShippedRace, FirstPlaceShowsTheMarginAtTheLine) {
    play(1);
    go();
    // The opponent is held on the grid while the player drives off.
    Game::ins->getAICar()->object().setActive(false);
    Input::push(InputEvent::keyChange(Key::W, true));
    step(4.0f);
    Input::push(InputEvent::keyChange(Key::W, false));
    ASSERT_EQ(RaceStandings::ins->live().place, 1);
    const float margin = RaceStandings::ins->live().gap;
    EXPECT_GT(margin, 2.0f) << "four seconds away from a car standing on the grid";
    finish();
    ASSERT_TRUE(onCard("ResultText"));
    EXPECT_EQ(card("ResultText"), RaceStandings::resultText(1, margin)) << "the margin at the line";
    EXPECT_EQ(card("ResultText").rfind("1ST PLACE  \u2022  WON BY ", 0), 0u) << card("ResultText");
}

TEST_F(ShippedRace, AFailedLevelIsNamedForWhatFailedAndCanBeTriedAgain) {
    struct Case {
        int level;
        const char* title;
    };
    for (const Case c : {Case{1, "RACE FAILED"}, Case{7, "RIDE FAILED"}, Case{6, "PARKING FAILED"}}) {
        SCOPED_TRACE(c.level);
        GameManager& gm = play(c.level);
        go();
        gm.OnLevelFailedAnimation();
        step(1.1f);
        EXPECT_EQ(card("Bg/TitleText"), c.title);
        EXPECT_TRUE(onCard("RetryButton"));
        EXPECT_TRUE(onCard("MainMenuButton"));
        for (const char* hidden : {"NextTrackButton", "NextLevelButton", "ResultText", "Stars"})
            EXPECT_FALSE(onCard(hidden)) << hidden;
    }
}

TEST_F(ShippedRace, NextTrackOffersTheGaragesNextTrackOnceItIsOpen) {
    struct Case {
        const char* name;
        int level, xp, testCar;
        int next;  // 0: no button
    };
    const Case cases[] = {
        {"level 2 opens to everyone", 1, 0, -1, 2},
        {"level 3 needs 20: 12 from level 2 is not enough", 2, 0, -1, 0},
        {"level 3 with the experience", 2, 10, -1, 3},
        {"past the parking missions to the free ride", 5, 200, -1, 7},
        {"the last track", 11, 999, -1, 0},
        {"a test drive of another car", 1, 0, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prefs::setInt("XP", c.xp);
        Prefs::setInt("SelectedTestVehicle", c.testCar);
        GameManager& gm = play(c.level);
        go();
        gm.OnLevelCompletedAnimation();
        step(1.1f);
        EXPECT_EQ(onCard("NextTrackButton"), c.next > 0);
        EXPECT_EQ(gm.nextTrack(), c.next);
        // The ways on stand evenly about the card's middle, two or three of them.
        const float x = c.next > 0 ? -480.0f : -240.0f;
        EXPECT_FLOAT_EQ(rectOf("GameCanvas/LevelEndWindow/RetryButton").x, x);
        EXPECT_FLOAT_EQ(rectOf("GameCanvas/LevelEndWindow/MainMenuButton").x, x + 480);
        if (c.next == 0) continue;
        button("GameCanvas/LevelEndWindow/NextTrackButton").click();
        frames(1);
        ASSERT_NE(Game::ins, nullptr);
        EXPECT_EQ(Game::ins->getLevelToLoad(), c.next);
        EXPECT_EQ(Prefs::getInt("CurrentLevel", 0), c.next);
        EXPECT_EQ(Prefs::getInt("CurrentTestLevel", 0), -1);
        expectSaved("NEXT TRACK");
    }
}

TEST_F(ShippedRace, TheRestartButtonAsksFirstWithTheRaceHeld) {
    GameManager& gm = play(1);
    go();
    button("GameCanvas/RestartButton").click();
    ASSERT_TRUE(active("GameCanvas/ConfirmationDialog"));
    EXPECT_EQ(textOf("GameCanvas/ConfirmationDialog/Image/Text"), "RESTART THE RACE?");
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_EQ(gm.gameState, GameState::Paused);
    button("GameCanvas/ConfirmationDialog/Image/NoButton").click();
    EXPECT_FALSE(active("GameCanvas/ConfirmationDialog"));
    EXPECT_EQ(gm.gameState, GameState::Running);
    EXPECT_EQ(Time::timeScale(), 1.0f);

    button("GameCanvas/RestartButton").click();
    button("GameCanvas/ConfirmationDialog/Image/YesButton").click();
    frames(2);
    ASSERT_NE(GameManager::ins, nullptr);
    EXPECT_NE(GameManager::ins, &gm) << "the scene was loaded again";
    EXPECT_EQ(GameManager::ins->gameState, GameState::StartRunning);
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(ShippedRace, AParkingMissionShowsItsNumberGoalAndStarsAndIsLoggedOnce) {
    LogCapture log;
    GameManager& gm = play(6, 4);
    EXPECT_TRUE(active("Canvas/Dashboard/MissionPanel"));
    EXPECT_EQ(textOf("Canvas/Dashboard/MissionPanel/MissionText"), "4");
    EXPECT_TRUE(active("Canvas/Dashboard/GoalPanel"));
    EXPECT_FALSE(active("GameCanvas/LevelText")) << "not \"L: 6\"";
    go();
    EXPECT_FALSE(active("Canvas/Dashboard/LapsPanel")) << "not \"LAP 0/1\"";
    EXPECT_FALSE(active("Canvas/Dashboard/PositionPanel"));

    ParkChecker* checker = Game::ins->getPlayerCar()->getComponentInChildren<ParkChecker>();
    ASSERT_NE(checker, nullptr);
    for (Collider* c : scene().findObjectsOfType<Collider>())
        if (c->object().compareTag("ParkingSpot")) checker->OnTriggerEnter(*c);
    step(1.1f);
    ASSERT_EQ(gm.gameState, GameState::LevelCompleted);
    ASSERT_TRUE(onCard("Stars"));
    for (const char* star : {"Stars/1", "Stars/2", "Stars/3"}) {
        const Image* image = scene().find("GameCanvas/LevelEndWindow/" + std::string(star))->getComponent<Image>();
        EXPECT_EQ(image->color.a, 1.0f) << star << " lit";
    }
    EXPECT_FALSE(onCard("ResultText"));
    EXPECT_TRUE(onCard("NextLevelButton"));
    EXPECT_FALSE(onCard("NextTrackButton")) << "the next mission is the way on";
    EXPECT_EQ(log.count("Level Completed"), 1);
}

TEST_F(ShippedRace, TheBannerNeverCoversTheDashboard) {
    play(6, 1);
    go();
    SceneObject* timer = scene().find("Canvas/Dashboard/TimerPanel");
    SceneObject* pause = scene().find("GameCanvas/SettingsButton");
    ASSERT_TRUE(timer && pause);
    const Vec2 timerHome = timer->getComponent<RectTransform>()->anchoredPosition;
    const Vec2 pauseHome = pause->getComponent<RectTransform>()->anchoredPosition;
    PrimaryAds::ins->RequestBanner();
    for (int i = 0; i < 120 && !(PrimaryAds::ins->bannerView && PrimaryAds::ins->bannerView->isLoaded()); ++i) frames(1);
    ASSERT_TRUE(PrimaryAds::ins->bannerView->isLoaded());
    frames(1);
    for (SceneObject* o : {timer, pause}) {
        const Canvas* canvas = o->getComponentInParent<Canvas>();
        const float strip = AdOverlay::bannerHeightPixels(canvas->screenSize()) / canvas->scaleFactor();
        const Vec2 home = o == timer ? timerHome : pauseHome;
        EXPECT_NEAR(o->getComponent<RectTransform>()->anchoredPosition.y, home.y - strip, 0.01f) << o->name();
        EXPECT_GT(strip, 0);
    }
    PrimaryAds::ins->destroyBanner();
    frames(1);
    EXPECT_EQ(timer->getComponent<RectTransform>()->anchoredPosition, timerHome);
    EXPECT_EQ(pause->getComponent<RectTransform>()->anchoredPosition, pauseHome);
}

}  // namespace
}  // namespace cs::test
