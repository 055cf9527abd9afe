// The display page and the automatic step-down: the slow-frame watch on tables of frame times, the
// page's choices applied, stored and reset, and the step-down in a scene with the real settings
// window, which lowers the quality, then the render scale, and never raises either.

#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "core/platform/DeviceServices.h"
#include "core/platform/FramePacer.h"
#include "core/render/QualitySettings.h"
#include "core/scene/Time.h"
#include "core/ui/Button.h"
#include "core/ui/Image.h"
#include "core/ui/Text.h"
#include "flow/PrefKeys.h"
#include "game/GameScene.h"
#include "settings/AutoQuality.h"
#include "settings/DisplaySettings.h"
#include "settings/FrameBudgetWatch.h"
#include "settings/SettingsManager.h"
#include "settings/SettingsPages.h"

namespace cs::test {
namespace {

// Frame times, a stretch at a time: `ms` per frame for `seconds`.
struct Stretch {
    double ms;
    double seconds;
};

TEST(FrameBudgetWatch, FiresOnlyOnSustainedSlowFrames) {
    struct Case {
        const char* name;
        double budgetMs;
        std::vector<Stretch> frames;
        std::vector<double> firesAt;  // s; a block ends at its first frame past its half second
    };
    const double b60 = 1000.0 / 60, b30 = 1000.0 / 30;
    const std::vector<Case> cases = {
        {"steady at the budget", b60, {{b60, 30}}, {}},
        {"just under 1.25 times the budget", b60, {{20.5, 30}}, {}},
        // Warm-up 2 s, then three slow seconds; the watch then starts over and fires again.
        {"slow throughout", b60, {{25, 11}}, {5, 10}},
        {"a 30 cap: slow against its own budget", b30, {{45, 6}}, {5}},
        {"a 30 cap: 40 ms is within its budget", b30, {{40, 20}}, {}},
        {"one long frame every second", b60, {{b60, 0.8}, {200, 0.2}, {b60, 0.8}, {200, 0.2}, {b60, 0.8}, {200, 0.2},
                                              {b60, 0.8}, {200, 0.2}, {b60, 0.8}, {200, 0.2}, {b60, 10}}, {}},
        {"a scene's first seconds, loading", b60, {{120, 2}, {b60, 20}}, {}},
        {"a second of hitches mid-race", b60, {{b60, 5}, {60, 1}, {b60, 10}}, {}},
        // Two seconds astride the blocks' edges: two partly slow blocks and three slow ones.
        {"two slow seconds", b60, {{b60, 5.25}, {30, 2}, {b60, 10}}, {}},
        {"three and a half slow seconds", b60, {{b60, 5.25}, {30, 3.5}, {b60, 10}}, {8.0}},
        // Every seventh frame slow: the 90th percentile is slow although the median is not.
        {"a slow frame in seven", b60, {{b60, 0.1}, {b60, 0.1}, {b60, 0.1}, {b60, 0.1}, {b60, 0.1}, {b60, 0.1}, {40, 0.04}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameBudgetWatch::Settings settings;
        settings.budgetMs = c.budgetMs;
        FrameBudgetWatch watch(settings);
        std::vector<double> fired;
        double t = 0;
        for (const Stretch& s : c.frames)
            for (double end = t + s.seconds * 1000.0; t < end - 1e-6;) {
                t += s.ms;
                if (watch.addFrame(s.ms)) fired.push_back(t / 1000.0);
            }
        ASSERT_EQ(fired.size(), c.firesAt.size());
        for (size_t i = 0; i < fired.size(); ++i) EXPECT_NEAR(fired[i], c.firesAt[i], 0.3) << "firing " << i;
    }
    // The same one-in-seven pattern held past the warm-up: sustained, so it fires, once in 8 s.
    {
        FrameBudgetWatch watch;
        int fired = 0;
        for (int i = 0; i < 400; ++i) fired += watch.addFrame(i % 7 == 6 ? 40.0 : b60) ? 1 : 0;
        EXPECT_EQ(fired, 1);
    }
    // A new budget (the cap changed) is judged afresh: 30 ms frames are slow for a 60 cap, not for 30.
    FrameBudgetWatch watch;
    for (int i = 0; i < 150; ++i) ASSERT_FALSE(watch.addFrame(30)) << "4.5 s: warm-up and five slow blocks";
    watch.setBudgetMs(b30);
    for (int i = 0; i < 60 * 10; ++i) ASSERT_FALSE(watch.addFrame(30));
}

constexpr const char* kScene = R"({ "scene": "Test", "objects": [
  { "name": "Main Camera", "tag": "MainCamera", "components": [ { "type": "Camera" }, { "type": "PostProcessing" } ] },
  { "name": "SoundManager", "components": [
      { "type": "AudioSource", "ignorePause": true },
      { "type": "SoundManager", "clickSound": "ButtonClick" } ] },
  { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
      { "template": "templates/ui/SettingsWindow.json", "name": "SettingsWindow" } ] },
  { "name": "SettingsManager", "components": [
      { "type": "SettingsManager", "settingsWindow": "@/Canvas/SettingsWindow" } ] },
  { "name": "DisplaySettings", "components": [
      { "type": "DisplaySettings", "page": "@/Canvas/SettingsWindow/DisplayPage" }, { "type": "AutoQuality" } ] } ] })";

const Color kChosen{0.082f, 0.396f, 0.753f, 1.0f};

class DisplayTest : public GameScene {
protected:
    DisplayTest() {
        writeContent("templates/ui/SettingsWindow.json", repoFile("content/templates/ui/SettingsWindow.json"));
        Device::install(&device);
        DisplaySettings::apply({});
        QualitySettings::setQualityLevel(3);
    }
    ~DisplayTest() override {
        Device::install(nullptr);
        DisplaySettings::apply({});
        Time::setTimeScale(1.0f);
    }

    /// Loads the scene and opens the settings on the DISPLAY page.
    void start() {
        load(kScene);
        frames(1);
        ASSERT_NE(DisplaySettings::ins, nullptr);
        SettingsManager::ins->showSettingsWindow(false);
        auto* pages = scene().findIncludingInactive("Canvas/SettingsWindow")->getComponent<SettingsPages>();
        pages->showPage(pages->pageIndex("DISPLAY"));
    }
    void closeSettings() { SettingsManager::ins->closeSettingsWindow(); }
    SceneObject& at(const std::string& path) {
        SceneObject* o = scene().findIncludingInactive("Canvas/SettingsWindow/" + path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    void click(const std::string& path) { at("DisplayPage/" + path).getComponent<Button>()->click(); }
    bool chosen(const std::string& path) {
        SceneObject& b = at("DisplayPage/" + path);
        const bool coloured = b.getComponent<Image>()->getColor() == kChosen;
        EXPECT_EQ(coloured, b.find("Underline")->activeSelf()) << path << ": the colour and the underline disagree";
        return coloured;
    }
    std::vector<std::string> chosenInRows() {
        std::vector<std::string> out;
        for (const char* row : {"FrameRate", "RenderScale", "AutoQuality"})
            for (const auto& c : at(std::string("DisplayPage/") + row).children())
                if (c->getComponent<Button>() && chosen(std::string(row) + "/" + c->name())) out.push_back(c->name());
        return out;
    }
    AutoQuality& autoQuality() { return *scene().find("DisplaySettings")->getComponent<AutoQuality>(); }
    /// Frames of `ms` each, real time (as a window's frames come), for `seconds`, in a scene that
    /// is drawn (the watch judges only what a player sees).
    void slowFrames(float ms, float seconds) {
        scene().setPresented(true);
        for (float t = 0; t < seconds; t += ms / 1000.0f) engine.frame(ms / 1000.0f);
    }

    HeadlessDeviceServices device;
};

TEST_F(DisplayTest, ChoicesApplyAtOnceAreStoredAndSurviveARestart) {
    start();
    EXPECT_EQ(chosenInRows(), (std::vector<std::string>{"Cap60", "Scale100", "AutoButton"})) << "the defaults";
    const std::uint64_t requests = FrameRateRequest::version();
    click("FrameRate/Cap30");
    click("RenderScale/Scale50");
    click("AutoQuality/AutoButton");
    // Applied before the next frame: the window takes the cap up, the renderer the scale.
    EXPECT_GT(FrameRateRequest::version(), requests);
    EXPECT_EQ(FrameRateRequest::get(), FrameRateCap::Fps30);
    EXPECT_FLOAT_EQ(QualitySettings::renderScale(), 0.5f);
    EXPECT_FLOAT_EQ(QualitySettings::sceneScale(), 0.5f) << "quality step 3 draws at full size itself";
    EXPECT_EQ(at("DisplayPage/AutoQuality/AutoButton/Text").getComponent<Text>()->getText(), "OFF");
    EXPECT_EQ(chosenInRows(), (std::vector<std::string>{"Cap30", "Scale50"}));
    expectSaved("choosing on the display page");

    // A new process: what the app applies before its first scene, and the page of the next one.
    DisplaySettings::apply({});
    DisplaySettings::apply(DisplaySettings::stored());
    EXPECT_EQ(FrameRateRequest::get(), FrameRateCap::Fps30);
    EXPECT_FLOAT_EQ(QualitySettings::renderScale(), 0.5f);
    start();
    EXPECT_EQ(chosenInRows(), (std::vector<std::string>{"Cap30", "Scale50"}));
    EXPECT_EQ(DisplaySettings::current().autoQuality, 0);

    click("ResetButton");
    EXPECT_EQ(chosenInRows(), (std::vector<std::string>{"Cap60", "Scale100", "AutoButton"}));
    EXPECT_EQ(FrameRateRequest::get(), FrameRateCap::Fps60);
    EXPECT_FLOAT_EQ(QualitySettings::renderScale(), 1.0f);
    EXPECT_EQ(Prefs::getInt(prefkeys::kRenderScale, -1), 100);
    EXPECT_EQ(Prefs::getInt(prefkeys::kFrameRateCap, -1), 60);
    EXPECT_EQ(Prefs::getInt(prefkeys::kAutoQuality, -1), 1);
    expectSaved("the reset");
}

TEST_F(DisplayTest, StoredValuesOutsideTheChoicesAreCoerced) {
    struct Case {
        int cap, scale, autoQuality;
        std::vector<std::string> shown;
    };
    const Case cases[] = {{0, 82, 1, {"CapDisplay", "Scale85", "AutoButton"}},
                          {144, 10, 0, {"Cap60", "Scale50"}},
                          {-30, 400, 7, {"Cap60", "Scale100", "AutoButton"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cap);
        Prefs::setInt(prefkeys::kFrameRateCap, c.cap);
        Prefs::setInt(prefkeys::kRenderScale, c.scale);
        Prefs::setInt(prefkeys::kAutoQuality, c.autoQuality);
        keepStored();
        start();
        EXPECT_EQ(chosenInRows(), c.shown);
    }
}

TEST_F(DisplayTest, SustainedSlowFramesStepTheQualityThenTheScaleDownAndNeverUp) {
    Prefs::setInt(prefkeys::kQuality, 4);
    keepStored();
    start();
    closeSettings();
    SettingsManager& settings = *SettingsManager::ins;
    ASSERT_EQ(settings.quality, 4);
    const size_t before = AutoQuality::stepsTaken().size();

    // The scene's first seconds are slow (loading), then it runs at the cap: nothing happens.
    slowFrames(120, 2);
    slowFrames(1000.0f / 60, 10);
    EXPECT_EQ(settings.quality, 4);
    EXPECT_FALSE(autoQuality().noticeShown());

    // Frames at 25 ms against a 16.7 ms budget: one step after 2.5 to 3 s (the half-second block
    // they start in is slow already), shown and stored at once.
    slowFrames(25, 2.4f);
    EXPECT_EQ(settings.quality, 4);
    slowFrames(25, 0.7f);
    EXPECT_EQ(settings.quality, 3);
    EXPECT_EQ(QualitySettings::getQualityLevel(), 3) << "applied through the settings manager";
    EXPECT_TRUE(autoQuality().noticeShown());
    EXPECT_EQ(autoQuality().noticeMessage(), "QUALITY LOWERED FOR A STEADY FRAME RATE");
    EXPECT_EQ(Prefs::getInt(prefkeys::kQuality, -1), 3);
    expectSaved("the step-down");
    EXPECT_FALSE(settings.isQualityChanged()) << "closing the window must not restart the race for it";
    slowFrames(1000.0f / 60, 2.1f);
    EXPECT_FALSE(autoQuality().noticeShown()) << "the notice shows for 2 s";

    // Still slow: 2, 1, then the render scale 85, 75, 67, 50, and then nothing is left.
    slowFrames(40, 60);
    EXPECT_EQ(settings.quality, 1);
    EXPECT_EQ(DisplaySettings::current().renderScale, 50);
    EXPECT_EQ(Prefs::getInt(prefkeys::kRenderScale, -1), 50);
    const std::vector<std::string> taken(AutoQuality::stepsTaken().begin() + static_cast<long>(before), AutoQuality::stepsTaken().end());
    EXPECT_EQ(taken, (std::vector<std::string>{"quality 4 -> 3", "quality 3 -> 2", "quality 2 -> 1", "render scale 100 -> 85 %",
                                               "render scale 85 -> 75 %", "render scale 75 -> 67 %", "render scale 67 -> 50 %"}));

    // Fast frames for a long time raise nothing.
    slowFrames(4, 30);
    EXPECT_EQ(settings.quality, 1);
    EXPECT_EQ(DisplaySettings::current().renderScale, 50);
    EXPECT_EQ(AutoQuality::stepsTaken().size(), before + taken.size());
}

TEST_F(DisplayTest, NoStepDownWhenSwitchedOffOrPaused) {
    start();
    SettingsManager& settings = *SettingsManager::ins;
    click("AutoQuality/AutoButton");
    slowFrames(40, 15);
    EXPECT_EQ(settings.quality, 3) << "switched off";
    click("AutoQuality/AutoButton");
    Time::setTimeScale(0.0f);  // the pause window, or the settings opened in a race
    slowFrames(40, 15);
    EXPECT_EQ(settings.quality, 3) << "paused";
    Time::setTimeScale(1.0f);
    closeSettings();
    slowFrames(40, 5.2f);
    EXPECT_EQ(settings.quality, 2) << "running again, and slow";
}

}  // namespace
}  // namespace cs::test
