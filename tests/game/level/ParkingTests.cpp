// Parking missions: preparing the mission the menu chose, the spot contacts that make a park, the
// crash rule, the unlock and star keys, the next-mission flow and the interstitial cadence of
// parking levels. The scene is the flow tests' small gameplay scene whose level 2 is a parking
// level of five lots; the car's callbacks are called as the physics step would call them.

#include <string>
#include <vector>

#include "core/physics/BoxCollider.h"
#include "core/physics/PhysicsTypes.h"
#include "core/prefs/PreferenceStore.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneManager.h"
#include "core/scene/SceneObject.h"
#include "flow/GameManager.h"
#include "game/GameScene.h"
#include "game/KillPoints.h"
#include "game/flow/FlowScene.h"
#include "level/Game.h"
#include "level/ParkChecker.h"
#include "level/ParkingLot.h"
#include "core/scene/Time.h"
#include "services/PrimaryAds.h"
#include "vehicle/DriftController.h"

namespace cs::test {
namespace {

// Lots the scene is built with. The mission cases below spell the same count out as plain numbers
// (the last mission 5, a stored 9 played as 5, mission 4 of 5), so a change here has to be carried
// into them.
constexpr int kLots = 5;

/// The flow scene with level 2 replaced by a parking level: lots "Lot1".."Lot5", each with its
/// start and its two spot volumes, a ground tagged "NoCrash" and an untagged wall.
std::string parkingScene() {
    std::string s = flowScene(2, 1, {2});
    // The cut runs from the opening brace of Level2 up to, but not including, the comma before
    // Car0, so the new level slots in with the list still well formed. Both needles must match
    // flowScene's text to the letter: a missed one is npos, and the replace further down throws on
    // it.
    const size_t from = s.find(R"({"name": "Level2")");
    const size_t to = s.find(R"(,{"name": "Car0")");
    EXPECT_TRUE(from != std::string::npos && to != std::string::npos) << "the flow scene's level 2 and car 0";
    auto volume = [](const char* name, int z) {
        return std::string(R"({"name": ")") + name + R"(", "tag": "ParkingSpot", "position": [0, 0, )" + std::to_string(z) +
               R"(], "components": [{"type": "BoxCollider", "isTrigger": true}]})";
    };
    // Every lot's text begins with a comma because the lots are appended straight after Cone in
    // the level's children. Each start sits at x = 10 * i, so the car's x alone tells which lot
    // was played: 30 means Lot3.
    std::string lots;
    for (int i = 1; i <= kLots; ++i)
        lots += R"(,{"name": "Lot)" + std::to_string(i) + R"(", "components": [{"type": "ParkingLot"}], "children": [
              {"name": "SpawnPoint", "position": [)" + std::to_string(10 * i) + R"(, 0, 0], "components": [{"type": "SpawnPoint"}]},
              )" + volume("SpotMouth", 20) + "," + volume("SpotBack", 24) + "]}";
    // Wall is the one collider here without a tag. Cone is a trigger tagged NoCrash, there to be
    // entered without counting as a parking spot. With freeRide set, the level gets no AI car.
    const std::string level = R"({"name": "Level2", "active": false, "components": [{"type": "Level", "levelName": "Parking", "freeRide": true}],
        "children": [{"name": "Ground", "tag": "NoCrash", "components": [{"type": "BoxCollider"}]},
                     {"name": "Wall", "position": [0, 0, 40], "components": [{"type": "BoxCollider"}]},
                     {"name": "Cone", "tag": "NoCrash", "position": [0, 0, 50], "components": [{"type": "BoxCollider", "isTrigger": true}]})" +
                              lots + "]}";
    s.replace(from, to - from, level);
    // Swaps the first component list that holds a DriftController and nothing else, which puts the
    // ParkChecker beside it on the same object, where checker() looks it up. The text has to match
    // exactly here too.
    const std::string car = R"("components": [{"type": "DriftController"}])";
    s.replace(s.find(car), car.size(), R"("components": [{"type": "DriftController"}, {"type": "ParkChecker"}])");
    return s;
}

// Each test loads the scene with start() or run(), then calls the ParkChecker's callbacks itself.
// The helpers look everything up again through Game::ins on each call, because loading a scene
// replaces the objects; a reference taken before a load must not be used after it.
class Parking : public GameScene {
protected:
    /// Plays mission `mission` (0: none stored) of the parking level, or the race of level 1.
    GameManager& start(int mission, bool parkingLevel = true) {
        // The choice of level and mission is stored before the scene loads, since the game picks
        // both from these keys while it comes up.
        Prefs::setInt("CurrentLevel", parkingLevel ? 2 : 1);
        // Zero and negative missions are not written here, so a test that wants a number below 1
        // in the store has to put it there before calling start().
        if (mission > 0) Prefs::setInt("CurrentLevelIndex", mission);
        Prefs::save();
        writeContent("build.json", R"({"scenes": ["Test"]})");
        writeContent("scenes/Test.json", parkingScene());
        EXPECT_TRUE(engine.scenes().loadBuildList());
        EXPECT_TRUE(engine.scenes().loadSceneNow("Test"));
        frames(1);
        return *GameManager::ins;
    }
    /// Mission started: the tap and the quarter second before "GO!".
    GameManager& run(int mission) {
        GameManager& gm = start(mission);
        gm.OnCountdown();
        step(0.3f);
        EXPECT_EQ(gm.gameState, GameState::Running);
        return gm;
    }
    /// The path of `rest` below the level the game built.
    static std::string at(const std::string& rest) { return Game::ins->builtLevel->path().substr(1) + "/" + rest; }
    ParkChecker& checker() { return *Game::ins->getPlayerCar()->getComponent<ParkChecker>(); }
    Collider& collider(const std::string& path) { return *scene().find(path)->getComponent<BoxCollider>(); }
    // The lot's name comes from the mission being played, so during mission 2 "SpotMouth" means
    // Lot2/SpotMouth below the built level. It works in a parking mission only: a race level
    // answers -1 for the index, and no lot has that name.
    Collider& spot(const char* volume) { return collider(at("Lot" + std::to_string(Game::ins->getCurrentParkingLevelIndex()) + "/" + volume)); }
    // Fills in just the collider and its object and leaves the rest of the Collision at its
    // defaults.
    void hit(const std::string& path) {
        Collision c;
        c.collider = &collider(path);
        c.object = &c.collider->object();
        checker().OnCollisionEnter(c);
    }
};

// A stored number is held to the range 1 to kLots before a lot is chosen: 9 plays lot 5 and -2
// plays lot 1.
TEST_F(Parking, TheStoredMissionIsTheOnlyActiveLotAndTheCarStartsOnIt) {
    struct Case {
        const char* name;
        int stored;  // 0: nothing stored
        int played;
    };
    const Case cases[] = {
        {"nothing stored plays mission 1", 0, 1},
        {"a middle mission", 3, 3},
        {"the last mission", 5, 5},
        {"a number past the last plays the last", 9, 5},
        {"a number below 1 plays the first", -2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh store per case keeps the mission number of the case before from leaking in,
        // which matters most where nothing is stored. It must be installed before the first Prefs
        // write.
        store = PreferenceStore::openInMemory();
        Prefs::install(store.get());
        if (c.stored < 0) Prefs::setInt("CurrentLevelIndex", c.stored);
        start(c.stored);
        Game& game = *Game::ins;
        ASSERT_TRUE(game.isParkingMission());
        EXPECT_EQ(game.getCurrentParkingLevelIndex(), c.played);
        EXPECT_EQ(game.getParkingLevelCount(), kLots);
        EXPECT_EQ(game.nextParkingLevelAvailabile(), c.played < kLots);
        // The next number is a plain played + 1 with no upper limit: on mission 5 it is 6, and
        // only nextParkingLevelAvailabile() says there is no such lot.
        EXPECT_EQ(game.getNextParkingLevel(), c.played + 1);
        for (int i = 1; i <= kLots; ++i)
            EXPECT_EQ(active(at("Lot" + std::to_string(i))), i == c.played) << "lot " << i;
        ASSERT_NE(game.getPlayerCar(), nullptr);
        EXPECT_FLOAT_EQ(game.getPlayerCar()->transform().position().x, 10.0f * c.played);
        EXPECT_EQ(game.getAICar(), nullptr) << "the parking level is a free ride";
    }
}

TEST_F(Parking, ARaceLevelIsNoParkingMission) {
    GameManager& gm = start(3, false);
    // Forced to Running so that the state cannot be what holds the crash rule back; the hit below
    // is then ignored only because this is no parking mission.
    gm.gameState = GameState::Running;
    const Game& game = *Game::ins;
    EXPECT_FALSE(game.isParkingMission());
    EXPECT_EQ(game.getCurrentParkingLevelIndex(), -1);
    EXPECT_EQ(game.getParkingLevelCount(), -1);
    EXPECT_FALSE(game.nextParkingLevelAvailabile());
    EXPECT_EQ(game.getNextParkingLevel(), -1);
    hit(at("TrackFinish"));
    EXPECT_EQ(gm.gameState, GameState::Running) << "no crash rule outside parking";
}

// The count goes up on entry, down on exit and stops at 0. In the fourth case two exits leave it
// at 0 and the entry makes it 1; without the floor it would end at -1.
TEST_F(Parking, TwoSpotContactsMakeAParkAndLeavingOneUndoesIt) {
    struct Event {
        bool enter;
        const char* volume;  // "SpotMouth", "SpotBack", or another collider of the level
    };
    struct Case {
        const char* name;
        std::vector<Event> events;
        int count;
        bool parked;
    };
    const Case cases[] = {
        {"one contact is not enough", {{true, "SpotMouth"}}, 1, false},
        {"both volumes park", {{true, "SpotMouth"}, {true, "SpotBack"}}, 2, true},
        {"leaving the first before reaching the second", {{true, "SpotMouth"}, {false, "SpotMouth"}, {true, "SpotBack"}}, 1, false},
        {"leaving without entering stays at 0", {{false, "SpotBack"}, {false, "SpotMouth"}, {true, "SpotMouth"}}, 1, false},
        {"other triggers do not count", {{true, "SpotMouth"}, {true, "../Cone"}}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store = PreferenceStore::openInMemory();
        Prefs::install(store.get());
        GameManager& gm = run(2);
        for (const Event& e : c.events) {
            // The leading dot is only a marker for the level's Cone; the "../" is never resolved
            // as a path.
            Collider& other = e.volume[0] == '.' ? collider(at("Cone")) : spot(e.volume);
            if (e.enter) checker().OnTriggerEnter(other);
            else checker().OnTriggerExit(other);
        }
        EXPECT_EQ(checker().parkingSpots, c.count);
        // Read with no step in between: the second entry itself ends the mission and pays the
        // money.
        EXPECT_EQ(gm.gameState, c.parked ? GameState::LevelCompletedAnimation : GameState::Running);
        EXPECT_EQ(gm.earnedMoney, c.parked ? ParkChecker::kParkingMoney : 0);
    }
}

// Entries before the start are counted but do not park. The count of 2 is carried into the running
// mission, where nothing happens until another entry triggers the check; that third entry leaves
// the count at 2 and parks.
TEST_F(Parking, OnlyAnEntryWhileRunningParks) {
    GameManager& gm = start(1);
    checker().OnTriggerEnter(spot("SpotMouth"));
    checker().OnTriggerEnter(spot("SpotBack"));
    EXPECT_EQ(gm.gameState, GameState::StartRunning) << "inside both volumes before the start";
    gm.OnCountdown();
    step(0.3f);
    ASSERT_EQ(gm.gameState, GameState::Running);
    step(1.0f);
    EXPECT_EQ(gm.gameState, GameState::Running) << "the check runs only when a volume is entered";
    checker().OnTriggerEnter(spot("SpotBack"));
    EXPECT_EQ(checker().parkingSpots, 2) << "never above 2";
    EXPECT_EQ(gm.gameState, GameState::LevelCompletedAnimation);
}

TEST_F(Parking, TheBannerIsAskedForEachTimeTheCarFirstTouchesTheSpot) {
    run(1);
    PrimaryAds& ads = *PrimaryAds::ins;
    auto requested = [&] {
        // A request is recognised by its start time being the present moment. The step afterwards
        // moves the clock on, so a banner asked for earlier cannot pass for a new one at the next
        // call.
        const bool asked = ads.bannerView != nullptr && ads.bannerStartTime == Time::time();
        step(0.1f);
        return asked;
    };
    // Clears away any banner that is already up, so the first check can only see one asked for by
    // the contact.
    ads.destroyBanner();
    checker().OnTriggerEnter(spot("SpotMouth"));
    EXPECT_TRUE(requested()) << "0 to 1";
    checker().OnTriggerExit(spot("SpotMouth"));
    checker().OnTriggerEnter(spot("SpotBack"));
    EXPECT_TRUE(requested()) << "0 to 1 again";
    checker().OnTriggerEnter(spot("SpotMouth"));
    EXPECT_FALSE(requested()) << "1 to 2";
}

TEST_F(Parking, TouchingAnythingNotTaggedNoCrashFailsTheRunningMission) {
    struct Case {
        const char* name;
        const char* other;
        bool running;
        bool parkedFirst;
        GameState after;
    };
    const Case cases[] = {
        {"a wall", "Wall", true, false, GameState::LevelFailedAnimation},
        {"the ground", "Ground", true, false, GameState::Running},
        {"a wall before the start", "Wall", false, false, GameState::StartRunning},
        {"a wall after the park", "Wall", true, true, GameState::LevelCompletedAnimation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store = PreferenceStore::openInMemory();
        Prefs::install(store.get());
        GameManager& gm = c.running ? run(4) : start(4);
        if (c.parkedFirst) {
            checker().OnTriggerEnter(spot("SpotMouth"));
            checker().OnTriggerEnter(spot("SpotBack"));
        }
        hit(at(c.other));
        EXPECT_EQ(gm.gameState, c.after);
        // Long enough for the end animation to give way to the level end window, whose title and
        // button are read next. The state is checked before this step because it moves on during
        // it.
        step(1.1f);
        if (c.after == GameState::LevelFailedAnimation) {
            EXPECT_EQ(textOf("GameCanvas/LevelEndWindow/Bg/TitleText"), "PARKING FAILED");
            EXPECT_FALSE(active("GameCanvas/LevelEndWindow/NextLevelButton"));
        }
        // A failed mission unlocks nothing and gives no stars; a park after a crash changes nothing.
        const bool completed = c.after == GameState::LevelCompletedAnimation;
        // Mission 4 was played, so its park opens L5 and puts the stars on L4.
        EXPECT_EQ(Prefs::getInt("LevelUnlocked_L5", 0), completed ? 1 : 0);
        EXPECT_EQ(Prefs::getInt("LevelStars_L4", 0), completed ? 3 : 0);
    }
}

TEST_F(Parking, AParkUnlocksTheNextMissionWithThreeStarsAndOffersIt) {
    struct Case {
        const char* name;
        int mission;
        bool next;
    };
    const Case cases[] = {
        {"mission 4 of 5", 4, true},
        {"the last mission unlocks one past the last lot", 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store = PreferenceStore::openInMemory();
        Prefs::install(store.get());
        // Starting from 1 star makes the write visible: the test would see it if an old result
        // were kept instead of replaced.
        Prefs::setInt("LevelStars_L" + std::to_string(c.mission), 1);  // a retry earns 3 again
        keepStored();
        run(c.mission);
        checker().OnTriggerEnter(spot("SpotMouth"));
        checker().OnTriggerEnter(spot("SpotBack"));
        EXPECT_EQ(Prefs::getInt("LevelUnlocked_L" + std::to_string(c.mission + 1), 0), 0) << "only once the window opens";
        // Created after the park but before the step in which the window opens, as that is when
        // the unlock and the stars are written.
        KillPoints kills;
        step(1.1f);
        EXPECT_EQ(GameManager::ins->gameState, GameState::LevelCompleted);
        EXPECT_EQ(Prefs::getInt("LevelUnlocked_L" + std::to_string(c.mission + 1), 0), 1);
        EXPECT_EQ(Prefs::getInt("LevelStars_L" + std::to_string(c.mission), 0), 3);
        EXPECT_EQ(active("GameCanvas/LevelEndWindow/NextLevelButton"), c.next);
        expectSaved("the park");
        // A kill at any point leaves the next lot shut with this one's old stars, or open with three.
        kills.expectEach([&c](const PreferenceStore& s) -> std::string {
            const int unlocked = s.getInt("LevelUnlocked_L" + std::to_string(c.mission + 1), 0);
            const int stars = s.getInt("LevelStars_L" + std::to_string(c.mission), 0);
            // The two keys must reach the store together. Unlocked 0 with 1 star is the state
            // before the park and 1 with 3 stars the state after; a mix such as 1 with 1 would
            // mean only half of it was saved.
            if ((unlocked == 0 && stars == 1) || (unlocked == 1 && stars == 3)) return {};
            return "next lot unlocked " + std::to_string(unlocked) + " with " + std::to_string(stars) + " stars";
        });
    }
}

// The result of run() is not kept, since the button reloads the scene; everything after the reload
// is fetched anew, and the new checker starts again from 0 contacts.
TEST_F(Parking, TheNextMissionButtonStoresTheNextNumberAndPlaysIt) {
    run(2);
    checker().OnTriggerEnter(spot("SpotMouth"));
    checker().OnTriggerEnter(spot("SpotBack"));
    step(1.1f);
    GameManager::ins->playNextParkingLevel();
    EXPECT_EQ(Prefs::getInt("CurrentLevelIndex", 0), 3);
    expectSaved("the next mission");
    frames(2);  // the scene reloads at the end of the frame
    ASSERT_NE(Game::ins, nullptr);
    EXPECT_EQ(Game::ins->getCurrentParkingLevelIndex(), 3);
    EXPECT_EQ(GameManager::ins->gameState, GameState::StartRunning);
    EXPECT_EQ(checker().parkingSpots, 0);
    EXPECT_TRUE(active(at("Lot3")));
    EXPECT_FALSE(active(at("Lot2")));
}

// Parks and crashes share one counter but wrap at different limits: parks go 1, then 2 becomes 0,
// while crashes go 1, 2, then 3 becomes 0. The store is renewed per case and not per mission, so
// the count survives the four scene loads.
TEST_F(Parking, ParksShowAnInterstitialEverySecondTimeAndCrashesEveryThird) {
    struct Case {
        const char* name;
        bool crash;
        std::vector<int> counters;  // "AdsCounter" after each of four missions
    };
    const Case cases[] = {
        {"parks", false, {1, 0, 1, 0}},
        {"crashes", true, {1, 2, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store = PreferenceStore::openInMemory();
        Prefs::install(store.get());
        std::vector<int> seen;
        for (int i = 0; i < 4; ++i) {
            GameManager& gm = run(1);
            if (c.crash) {
                hit("Wall");
            } else {
                checker().OnTriggerEnter(spot("SpotMouth"));
                checker().OnTriggerEnter(spot("SpotBack"));
            }
            // The fallback of -1 keeps a counter that was never written from looking like one that
            // has just wrapped to 0.
            seen.push_back(Prefs::getInt("AdsCounter", -1));
            // The interstitial is only scheduled at this point, so the test asks for the pending
            // call, which has to be there exactly when the counter wrapped.
            EXPECT_EQ(gm.isInvoking(&GameManager::showInterstitial), seen.back() == 0);
        }
        EXPECT_EQ(seen, c.counters);
    }
}

}  // namespace
}  // namespace cs::test
