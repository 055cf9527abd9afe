// The shipped parking-mission selection scene, driven by scripted clicks on its buttons.

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/input/Input.h"
#include "core/input/ScriptedInput.h"
#include "core/scene/SceneManager.h"
#include "flow/PrefKeys.h"
#include "game/GameScene.h"
#include "garage/ChapterButton.h"
#include "garage/LevelManager.h"

namespace cs::test {
namespace {

// Reads a shipped file byte for byte. A file that cannot be opened gives an empty string and no
// error here.
std::string shipped(const std::string& relative) {
    std::ifstream in(std::filesystem::path(COUNTERSTEER_CONTENT_DIR) / relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class LevelSelection : public GameScene {
protected:
    LevelSelection() {
        passTouchesToInterface();
        writeContent("scenes/ParkingLevelMenu.json", shipped("scenes/ParkingLevelMenu.json"));
        writeContent("scenes/MainMenu.json", R"({"scene": "MainMenu", "objects": [{"name": "Garage"}]})");
        writeContent("scenes/Game.json", R"({"scene": "Game", "objects": [{"name": "Track"}]})");
        // This scene is on the build list but its object has a number for a name, so it is found
        // and then fails to load. That is a different failure from a scene the list does not
        // contain.
        writeContent("scenes/Broken.json", R"({"scene": "Broken", "objects": [{"name": 7}]})");
        writeContent("build.json", R"({"scenes": ["MainMenu", "Game", "ParkingLevelMenu", "Broken"]})");
        // The list is read from the build.json written just above, so the files have to exist
        // before this call.
        EXPECT_TRUE(engine.scenes().loadBuildList());
    }
    // Store values a test wants the menu to see must be set before this, since the menu takes its
    // locks and stars from them as it opens.
    void open() {
        keepStored();
        ASSERT_TRUE(engine.scenes().loadSceneNow("ParkingLevelMenu"));
        frames(2);
    }
    // Plays a script of clicks and runs until it is done.
    void clicks(const std::string& text) {
        std::string error;
        std::optional<ScriptedInput> s = ScriptedInput::parse(text, error);
        ASSERT_TRUE(s) << error;
        // Taken before the script is moved into the player on the next line. The extra 0.1 run
        // afterwards gives the last event time to act.
        const float duration = s->duration();
        Input::play(std::make_shared<ScriptedInput>(std::move(*s)));
        step(duration + 0.1f);
        EXPECT_EQ(Input::scriptError(), "");
    }
    std::string sceneName() { return engine.scenes().activeSceneName(); }
    // The number is the button's place in the panel, not the mission: in the second chapter button
    // 1 stands for mission 16.
    std::string mission(int i) { return "Canvas/LevelPanel/LevelButtons/LevelButton_" + std::to_string(i); }
    // Collects the labels of the visible buttons in panel order, so one comparison covers which
    // missions are shown, how many and in what order.
    std::vector<std::string> shownLabels() {
        std::vector<std::string> out;
        for (int i = 1; i <= 15; ++i)
            if (active(mission(i))) out.push_back(textOf(mission(i) + "/Text"));
        return out;
    }
};

// With an empty store the menu itself unlocks mission 1 and saves that, or a new player would have
// nothing to open.
TEST_F(LevelSelection, AFreshStoreOpensTheFirstChapterOnlyAndUnlocksItsFirstMission) {
    open();
    EXPECT_EQ(Prefs::getInt("LevelUnlocked_L1", 0), 1);
    expectSaved("opening the selection");
    EXPECT_FALSE(active("Canvas/ChapterPanel/ChapterButton_1/DisabledImage"));
    EXPECT_TRUE(active("Canvas/ChapterPanel/ChapterButton_2/DisabledImage"));
    EXPECT_FALSE(active("Canvas/LevelPanel"));
    EXPECT_FALSE(active("Canvas/LoadingImage"));

    // The click does reach a button here, so the panel staying closed is the chapter's own
    // refusal.
    clicks("0 click ChapterButton_2\n");
    EXPECT_FALSE(active("Canvas/LevelPanel")) << "a closed chapter does nothing";
    clicks("0 click ChapterButton_1\n");
    ASSERT_TRUE(active("Canvas/LevelPanel"));
    EXPECT_EQ(shownLabels().size(), 15u);
    EXPECT_FALSE(active(mission(1) + "/LockedImage"));
    EXPECT_TRUE(active(mission(2) + "/LockedImage"));
    EXPECT_FALSE(active(mission(2) + "/Stars"));
}

// Unlocking mission 16 is enough to open the chapter. Its total is 2 + 3 = 5 out of 15 * 3 = 45,
// so the stars of mission 17 count although it is locked.
TEST_F(LevelSelection, TheSecondChapterShowsMissionsSixteenToThirtyInOrder) {
    Prefs::setInt("LevelUnlocked_L16", 1);
    Prefs::setInt("LevelStars_L16", 2);
    Prefs::setInt("LevelStars_L17", 3);
    open();
    EXPECT_FALSE(active("Canvas/ChapterPanel/ChapterButton_2/DisabledImage"));
    EXPECT_EQ(textOf("Canvas/ChapterPanel/ChapterButton_2/Stars/StarsText"), "5 / 45");
    clicks("0 click ChapterButton_2\n");
    std::vector<std::string> expected;
    for (int n = 16; n <= 30; ++n) expected.push_back(std::to_string(n));
    EXPECT_EQ(shownLabels(), expected);
    EXPECT_EQ(textOf("Canvas/LevelPanel/TitleText"), "MISSIONS 16 \u2013 30");
    EXPECT_FALSE(active(mission(1) + "/LockedImage")) << "16 is open";
    EXPECT_TRUE(active(mission(2) + "/LockedImage")) << "17 is not, whatever its stars";

    // A shorter chapter hides the buttons it does not use; a reopened panel shows the new chapter.
    scene().find("Canvas/ChapterPanel/ChapterButton_1")->getComponent<ChapterButton>()->endLevel = 4;
    clicks("0 click LevelPanel/CloseButton\n0.2 click ChapterButton_1\n");
    EXPECT_EQ(shownLabels(), (std::vector<std::string>{"1", "2", "3", "4"}));
}

// Values outside 1 to 3 are not clamped: 4 and 99 show no star at all, not three.
TEST_F(LevelSelection, StarsShowOneToThreeAndNoneForAnyOtherStoredValue) {
    const int stored[] = {0, 1, 2, 3, 4, -1, 99};
    for (int level = 1; level <= 7; ++level) {
        Prefs::setInt("LevelUnlocked_L" + std::to_string(level), 1);
        Prefs::setInt("LevelStars_L" + std::to_string(level), stored[level - 1]);
    }
    open();
    clicks("0 click ChapterButton_1\n");
    // Stars expected for the stored value at the same place: entry level - 1 in both arrays
    // belongs to that mission.
    const int shown[] = {0, 1, 2, 3, 0, 0, 0};
    for (int level = 1; level <= 7; ++level) {
        SCOPED_TRACE("stored " + std::to_string(stored[level - 1]));
        int n = 0;
        for (int k = 1; k <= 3; ++k) n += active(mission(level) + "/Stars/" + std::to_string(k) + "/Image") ? 1 : 0;
        EXPECT_EQ(n, shown[level - 1]);
        // An open mission shows its star row even with no star earned, while a locked one hides
        // the whole row.
        EXPECT_TRUE(active(mission(level) + "/Stars"));
    }
}

// The game scene reads the mission from the store, so the number has to be written and saved
// before that scene is built. Checking afterwards could not prove the order.
TEST_F(LevelSelection, AnOpenMissionIsStoredAndSavedBeforeItsSceneLoadsALockedOneDoesNothing) {
    for (int level = 1; level <= 7; ++level) Prefs::setInt("LevelUnlocked_L" + std::to_string(level), 1);
    Prefs::setInt("CurrentLevelIndex", 2);
    open();
    int storedAtLoad = -1;
    bool savedAtLoad = false;
    // Set after open(), so it does not see the menu's own load. It notes the store at the moment
    // the next scene is built; an empty list of pending keys means that nothing is waiting to be
    // saved.
    engine.scenes().onSceneBuilt = [&](Scene&) {
        storedAtLoad = Prefs::getInt("CurrentLevelIndex", -1);
        savedAtLoad = Prefs::store().pendingKeys().empty();
    };
    // Missions 1 to 7 are open, which makes 8 the first locked one. The 2 stored earlier would be
    // overwritten if its click counted.
    clicks("0 click ChapterButton_1\n0.2 click LevelButton_8\n");
    EXPECT_EQ(sceneName(), "ParkingLevelMenu");
    EXPECT_EQ(Prefs::getInt("CurrentLevelIndex", -1), 2) << "a locked mission stores nothing";
    EXPECT_FALSE(active("Canvas/LoadingImage"));
    clicks("0 click LevelButton_7\n");
    EXPECT_EQ(sceneName(), "Game");
    EXPECT_EQ(storedAtLoad, 7);
    EXPECT_TRUE(savedAtLoad);
}

TEST_F(LevelSelection, CloseButtonsAndTheBackKeyStepBackToTheGarage) {
    open();
    clicks("0 click ChapterButton_1\n0.2 click LevelPanel/CloseButton\n");
    EXPECT_FALSE(active("Canvas/LevelPanel"));
    EXPECT_EQ(sceneName(), "ParkingLevelMenu");
    // The key goes down after the panel has opened and comes up 0.05 later. That single press
    // closes the panel and must not leave the menu as well.
    clicks("0 click ChapterButton_1\n0.2 key down Escape\n0.25 key up Escape\n");
    EXPECT_FALSE(active("Canvas/LevelPanel")) << "back closes the mission panel first";
    EXPECT_EQ(sceneName(), "ParkingLevelMenu");
    clicks("0 click ChapterPanel/CloseButton\n");
    EXPECT_EQ(sceneName(), "MainMenu");
}

TEST_F(LevelSelection, AMissionWhoseSceneCannotLoadLeavesTheMenuUsable) {
    for (const char* target : {"NotInTheBuildList", "Broken"}) {
        SCOPED_TRACE(target);
        // The previous pass ended in the garage, so the menu is loaded anew, which also brings
        // back the chapter's original target before the next line changes it.
        open();
        scene().find("Canvas/ChapterPanel/ChapterButton_1")->getComponent<ChapterButton>()->levelName = target;
        clicks("0 click ChapterButton_1\n0.2 click LevelButton_1\n");
        EXPECT_EQ(sceneName(), "ParkingLevelMenu");
        EXPECT_FALSE(active("Canvas/LoadingImage")) << "the loading image does not stay over the menu";
        // Two more clicks prove that the failed load left no state behind that blocks input: one
        // closes the panel, the other leaves for the garage.
        clicks("0 click LevelPanel/CloseButton\n0.2 click ChapterPanel/CloseButton\n");
        EXPECT_EQ(sceneName(), "MainMenu") << "the menu still answers";
    }
}

}  // namespace
}  // namespace cs::test
