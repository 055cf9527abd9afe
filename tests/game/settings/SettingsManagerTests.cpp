// The settings manager with the real settings window template: load and coercion, the window's
// controls, saving, the class-wide events, the quality steps applied to the renderer, the sound
// switch and the store links.

#include "audio/SoundManager.h"
#include "core/audio/Audio.h"
#include "core/audio/AudioSource.h"
#include "core/platform/DeviceServices.h"
#include "core/render/Camera.h"
#include "core/render/PostProcessing.h"
#include "core/render/QualitySettings.h"
#include "core/render/ReflectionProbe.h"
#include "core/scene/Time.h"
#include "core/ui/Button.h"
#include "core/ui/Image.h"
#include "core/ui/Text.h"
#include "core/ui/Toggle.h"
#include "game/GameScene.h"
#include "core/input/Input.h"
#include "settings/SettingsManager.h"
#include "settings/SettingsPages.h"

namespace cs::test {
namespace {

// The two colours greenQualityButton tells apart: blue marks a step not chosen, green the chosen
// one. The green channel of the blue is 190/255, written out as 0.74509805.
const Color kBlue{0.0f, 0.74509805f, 1.0f, 1.0f};
const Color kGreen{0.0f, 1.0f, 0.0f, 1.0f};

// The camera's PostProcessing and the Probe are here because the quality steps switch them on and
// off. The window comes from a template, so the file must be written before this scene is loaded.
constexpr const char* kScene = R"({ "scene": "Test", "objects": [
  { "name": "Main Camera", "tag": "MainCamera", "components": [ { "type": "Camera" }, { "type": "PostProcessing" } ] },
  { "name": "Probe", "components": [ { "type": "ReflectionProbe" } ] },
  { "name": "SoundManager", "components": [
      { "type": "AudioSource", "ignorePause": true },
      { "type": "SoundManager", "clickSound": "ButtonClick" } ] },
  { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
      { "template": "templates/ui/SettingsWindow.json", "name": "SettingsWindow" } ] },
  { "name": "SettingsManager", "components": [
      { "type": "SettingsManager", "settingsWindow": "@/Canvas/SettingsWindow" } ] } ] })";

// Holds one scene with the real window and a headless device. A test stores its values first, then
// calls start(), and reaches the controls by their paths under the window. start() may be called
// again in the same test to stand for the next scene.
class SettingsTest : public GameScene {
protected:
    SettingsTest() {
        writeContent("templates/ui/SettingsWindow.json", repoFile("content/templates/ui/SettingsWindow.json"));
        useCountingAudio();
        // No test expects level 0, so a level of 1, 2, 3 or 5 read later must have come from the
        // settings manager and not from an earlier test.
        QualitySettings::setQualityLevel(0);
        Device::install(&device);
        Input::setAccelerometerPresent(true);  // a phone: tilt is the default steering
    }
    ~SettingsTest() override {
        Input::setAccelerometerPresent(false);
        // The member device dies after this body has run, so the installed pointer is cleared
        // here, while the object still exists.
        Device::install(nullptr);
        restoreFixtureAudio();
        // A test that opens the settings paused and stops early would otherwise leave time
        // standing still for the next one.
        Time::setTimeScale(1.0f);
    }

    /// Loads the scene and runs one frame, so every start step has run.
    SettingsManager& start() {
        load(kScene);
        frames(1);
        EXPECT_NE(SettingsManager::ins, nullptr);
        return *SettingsManager::ins;
    }
    // The window starts hidden, so a search that skips inactive objects would miss it.
    SceneObject& window() { return *scene().findIncludingInactive("Canvas/SettingsWindow"); }
    // Finds an object by its path below the window, such as "Gameplay/SoundToggle", and fails the
    // test with that path when it is missing.
    SceneObject& at(const std::string& path) {
        SceneObject* o = window().find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    Button& button(const std::string& path) { return *at(path).getComponent<Button>(); }
    Toggle& toggle(const std::string& path) { return *at(path).getComponent<Toggle>(); }
    std::string label(const std::string& path) { return at(path + "/Text").getComponent<Text>()->getText(); }
    // Clicks are one-shots on the sound manager's own source, and the tests read the count as a
    // running total. The source belongs to the scene, so the count starts again from 0 after each
    // start().
    int clicksPlayed() { return SoundManager::ins->getAudioSource()->oneShotsPlaying(); }
    std::vector<Button*> qualityButtons() { return at("Quality").getComponentsInChildren<Button>(true); }
    // Gives the chosen quality step as the window shows it, counted from 1, or 0 when no button is
    // green: blue, blue, green, blue gives 3. Along the way it checks that the other buttons are
    // blue and that the "Chosen" mark agrees with the colour.
    int greenQualityButton() {
        int green = 0;
        const auto buttons = qualityButtons();
        for (size_t i = 0; i < buttons.size(); ++i) {
            const Color c = buttons[i]->getComponent<Image>()->getColor();
            if (c == kGreen) green = static_cast<int>(i) + 1;
            else EXPECT_EQ(c, kBlue) << "quality button " << i + 1;
            // The choice is told by more than its colour.
            EXPECT_EQ(buttons[i]->object().find("Chosen")->activeSelf(), c == kGreen) << "quality button " << i + 1;
        }
        return green;
    }

    HeadlessDeviceServices device;
};

TEST_F(SettingsTest, EmptyStoreLoadsTheDefaultsAndAppliesStepThreeWithOneClick) {
    int loaded = 0;
    // Subscribed before the scene exists, because the event comes while the scene starts. No
    // listener object is there to tie it to, so the handle is given back by hand: the event is
    // class-wide and the lambda refers to a local counter.
    const Event::Handle h = SettingsManager::onSettingsLoaded.subscribe([&] { ++loaded; });
    SettingsManager& s = start();
    SettingsManager::onSettingsLoaded.unsubscribe(h);

    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(s.quality, 3);
    EXPECT_EQ(s.controlType, 1);
    EXPECT_EQ(s.speedType, 1);
    EXPECT_EQ(s.sensitivity, 3);
    EXPECT_EQ(s.sound, 1);
    EXPECT_EQ(s.vibration, 0);
    // Applying the stored step while loading does not count as a change, or the first close would
    // announce one.
    EXPECT_FALSE(s.isQualityChanged());
    EXPECT_FALSE(window().activeSelf()) << "the window starts hidden";
    EXPECT_EQ(greenQualityButton(), 3);
    EXPECT_EQ(QualitySettings::getQualityLevel(), 3);
    EXPECT_EQ(clicksPlayed(), 1) << "applying the loaded quality step clicks once as the scene starts";

    // The argument tells whether to pause the game; false leaves the time scale alone.
    s.showSettingsWindow(false);
    EXPECT_TRUE(window().activeSelf());
    EXPECT_TRUE(at("Gameplay/ControlsButton/TiltImage").activeSelf());
    EXPECT_FALSE(at("Gameplay/ControlsButton/ButtonImage").activeSelf());
    EXPECT_EQ(label("Gameplay/SpeedTypeButton"), "MPH");
    EXPECT_EQ(label("Gameplay/SensitivityButton"), "3");
    EXPECT_TRUE(toggle("Gameplay/SoundToggle").getIsOn());
    EXPECT_FALSE(toggle("Gameplay/VibrationToggle").getIsOn());
    // One click from applying the loaded step, one from opening the window.
    EXPECT_EQ(clicksPlayed(), 2);
}

TEST_F(SettingsTest, EachQualityStepSetsTheRendererUp) {
    struct Case {
        int stored;
        // The step is what the player picks and what is stored; the engine level is what the
        // renderer gets. They are equal for 1 to 3, but step 4 maps to level 5.
        int step, engineLevel;
        float farClip;
        bool probe;
        int resolution;
        bool post;
    };
    // Anything outside 1..4 (0 included, which must not pass for "not loaded yet") is step 3.
    const Case cases[] = {{1, 1, 1, 300, false, 0, false}, {2, 2, 2, 400, true, 128, true},
                          {3, 3, 3, 600, true, 256, true}, {4, 4, 5, 800, true, 512, true},
                          {7, 3, 3, 600, true, 256, true}, {0, 3, 3, 600, true, 256, true},
                          {-2, 3, 3, 600, true, 256, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Prefs::setInt("Quality", c.stored);
        keepStored();
        // Each case loads a new scene, so a new manager reads the value just stored.
        SettingsManager& s = start();
        EXPECT_EQ(s.quality, c.step);
        EXPECT_EQ(greenQualityButton(), c.step);
        EXPECT_EQ(QualitySettings::getQualityLevel(), c.engineLevel);
        Camera* cam = Camera::main(scene());
        ASSERT_NE(cam, nullptr);
        EXPECT_FLOAT_EQ(cam->farClipPlane, c.farClip);
        // Step 1 switches the probe off, so inactive objects are searched too.
        auto* probe = scene().findObjectOfType<ReflectionProbe>(true);
        EXPECT_EQ(probe->isActiveAndEnabled(), c.probe);
        // With the probe off its resolution is not checked; the 0 in the first case is just a
        // filler.
        if (c.probe) {
            EXPECT_EQ(probe->getResolution(), c.resolution);
            EXPECT_EQ(probe->refreshMode, ReflectionProbeRefreshMode::OnAwake);
            EXPECT_TRUE(probe->needsRender()) << "an enabled probe renders once on activation";
        }
        EXPECT_EQ(cam->getComponent<PostProcessing>()->enabled(), c.post);
    }
}

TEST_F(SettingsTest, QualityButtonsSwitchStepsAndTheChangeIsAnnouncedOnClose) {
    int qualityEvents = 0, settingsEvents = 0;
    SettingsManager& s = start();
    // The counters hang on an object of the scene, so that destroying it ends both subscriptions.
    // It is made after start(), which keeps the events of loading out of the counts.
    SceneObject& listener = scene().createObject("Listener");
    SettingsManager::onQualityChanged.subscribe(listener, [&] { ++qualityEvents; });
    SettingsManager::onSettingsChanged.subscribe(listener, [&] { ++settingsEvents; });

    // Closing without a change only saves.
    s.showSettingsWindow(false);
    s.closeSettingsWindow();
    EXPECT_EQ(qualityEvents, 0);
    // onSettingsChanged comes with each close, changed or not; onQualityChanged needs a step that
    // differs.
    EXPECT_EQ(settingsEvents, 1);
    EXPECT_EQ(Prefs::getInt("Quality", -1), 3);

    s.showSettingsWindow(false);
    // Taken after the window is open, since opening clicks too.
    const int before = clicksPlayed();
    qualityButtons()[0]->click();
    EXPECT_EQ(s.quality, 1);
    EXPECT_EQ(greenQualityButton(), 1);
    EXPECT_EQ(QualitySettings::getQualityLevel(), 1);
    EXPECT_FALSE(scene().findObjectOfType<ReflectionProbe>(true)->isActiveAndEnabled());
    EXPECT_EQ(clicksPlayed(), before + 1);
    qualityButtons()[0]->click();  // the step already chosen: nothing changes, no click
    EXPECT_EQ(clicksPlayed(), before + 1);
    // The renderer already runs step 1 here while the store still holds the 3 saved by the first
    // close.
    EXPECT_EQ(Prefs::getInt("Quality", -1), 3) << "nothing is stored before the window closes";

    s.closeSettingsWindow();
    EXPECT_EQ(qualityEvents, 1);
    EXPECT_EQ(settingsEvents, 2);
    EXPECT_EQ(Prefs::getInt("Quality", -1), 1);
    expectSaved("closing the settings");
    EXPECT_FALSE(window().activeSelf());

    // A destroyed listener is never called again.
    scene().destroy(listener);
    // No frame runs between here and the next close, so the destruction has to be carried out by
    // hand.
    scene().flushDestroyed();
    s.showSettingsWindow(false);
    s.closeSettingsWindow();
    EXPECT_EQ(qualityEvents, 1);
    // This is the telling check: the last close changed no quality, but it would have raised this
    // count to 3 had the listener still been subscribed.
    EXPECT_EQ(settingsEvents, 2);
}

TEST_F(SettingsTest, WithoutATiltSensorTheButtonsAreTheDefaultAndTheWindowSaysWhy) {
    struct Case {
        bool sensor;
        int controlType;
        const char* hint;
    } const cases[] = {{true, 1, "TAP TO CHANGE"}, {false, 2, "NO TILT SENSOR"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sensor ? "a tilt sensor" : "no tilt sensor");
        // Must come before start(), because the default steering is picked while the settings
        // load.
        Input::setAccelerometerPresent(c.sensor);
        SettingsManager& s = start();
        // The window stays open at the end of a case. Closing it would store the control type, and
        // the next case would load that instead of its own default.
        s.showSettingsWindow(false);
        EXPECT_EQ(s.controlType, c.controlType);
        EXPECT_EQ(at("Gameplay/ControlsButton/ButtonImage").activeSelf(), c.controlType == 2);
        EXPECT_EQ(at("Gameplay/ControlsButton/Hint").getComponent<Text>()->getText(), c.hint);
    }
}

TEST_F(SettingsTest, GameplayButtonsCycleTheirValuesAndNotifyOncePerPress) {
    SettingsManager& s = start();
    SceneObject& listener = scene().createObject("Listener");
    int controls = 0, speed = 0, sens = 0;
    SettingsManager::onControlTypeChanged.subscribe(listener, [&] { ++controls; });
    SettingsManager::onSpeedTypeChanged.subscribe(listener, [&] { ++speed; });
    SettingsManager::onSensitivityChanged.subscribe(listener, [&] { ++sens; });
    s.showSettingsWindow(false);

    // Starts from the default 3, runs up to 5 and wraps round to 1. Five presses go once round the
    // cycle, so the value saved at the end is 3 again.
    for (int expected : {4, 5, 1, 2, 3}) {
        button("Gameplay/SensitivityButton").click();
        EXPECT_EQ(s.sensitivity, expected);
        EXPECT_EQ(label("Gameplay/SensitivityButton"), std::to_string(expected));
    }
    EXPECT_EQ(sens, 5);

    button("Gameplay/SpeedTypeButton").click();
    EXPECT_EQ(s.speedType, 2);
    EXPECT_EQ(label("Gameplay/SpeedTypeButton"), "KPH");
    button("Gameplay/SpeedTypeButton").click();
    EXPECT_EQ(s.speedType, 1);
    EXPECT_EQ(label("Gameplay/SpeedTypeButton"), "MPH");
    EXPECT_EQ(speed, 2);

    // From tilt, type 1, one press leads to the buttons, type 2, and the picture on the button
    // follows.
    button("Gameplay/ControlsButton").click();
    EXPECT_EQ(s.controlType, 2);
    EXPECT_TRUE(at("Gameplay/ControlsButton/ButtonImage").activeSelf());
    EXPECT_FALSE(at("Gameplay/ControlsButton/TiltImage").activeSelf());
    EXPECT_EQ(controls, 1);

    s.closeSettingsWindow();
    EXPECT_EQ(Prefs::getInt("ControlType", -1), 2);
    EXPECT_EQ(Prefs::getInt("SpeedType", -1), 1);
    EXPECT_EQ(Prefs::getInt("Sensitivity", -1), 3);
    EXPECT_EQ(store->pendingWrites(), 0) << "every key is saved";
}

TEST_F(SettingsTest, OutOfRangeStoredValuesAreShownAndSavedCoerced) {
    Prefs::setInt("Quality", 7);
    Prefs::setInt("ControlType", 3);  // the steering wheel, chosen inside a level
    Prefs::setInt("SpeedType", 9);
    Prefs::setInt("Sensitivity", 0);
    SettingsManager& s = start();
    EXPECT_EQ(s.controlType, 3) << "kept until the window shows it";

    // Showing the window is what coerces the control type: 3 has no picture here and becomes 1.
    // Speed type 9 is shown as 1 and sensitivity 0 as 3.
    s.showSettingsWindow(false);
    EXPECT_TRUE(at("Gameplay/ControlsButton/TiltImage").activeSelf());
    EXPECT_FALSE(at("Gameplay/ControlsButton/ButtonImage").activeSelf());
    EXPECT_EQ(label("Gameplay/SpeedTypeButton"), "MPH");
    EXPECT_EQ(label("Gameplay/SensitivityButton"), "3");
    s.closeSettingsWindow();
    // Closing saves the coerced values over the stored ones, so 7, 3, 9 and 0 have become 3, 1, 1
    // and 3.
    EXPECT_EQ(Prefs::getInt("Quality", -1), 3);
    EXPECT_EQ(Prefs::getInt("ControlType", -1), 1);
    EXPECT_EQ(Prefs::getInt("SpeedType", -1), 1);
    EXPECT_EQ(Prefs::getInt("Sensitivity", -1), 3);
}

TEST_F(SettingsTest, SoundSwitchSilencesTheInterfaceAtOnceAndIsSaved) {
    SettingsManager& s = start();
    SceneObject& listener = scene().createObject("Listener");
    int soundEvents = 0;
    SettingsManager::onSoundChanged.subscribe(listener, [&] { ++soundEvents; });
    s.showSettingsWindow(false);
    const int before = clicksPlayed();

    // Setting the toggle from code raises its change event just as a tap does, so the manager
    // hears of it.
    toggle("Gameplay/SoundToggle").setIsOn(false);
    EXPECT_EQ(s.sound, 0);
    EXPECT_FALSE(SoundManager::ins->isSoundEnabled());
    EXPECT_EQ(soundEvents, 1);
    EXPECT_EQ(clicksPlayed(), before) << "turning sound off plays no click";
    // Two ways to a click, asking the sound manager directly and pressing a button; both must stay
    // silent.
    SoundManager::ins->playSound(SoundManager::ins->clickSound);
    button("Gameplay/SpeedTypeButton").click();
    EXPECT_EQ(clicksPlayed(), before);

    s.closeSettingsWindow();
    EXPECT_EQ(Prefs::getInt("Sound", -1), 0);

    // The next scene starts silent.
    start();
    EXPECT_FALSE(SoundManager::ins->isSoundEnabled());
    // The second start() has replaced the scene, so the manager is fetched again; s refers to the
    // one of the first scene.
    SettingsManager::ins->showSettingsWindow(false);
    EXPECT_FALSE(toggle("Gameplay/SoundToggle").getIsOn());
    // With sound on, loading and opening the window would have made two clicks by now.
    EXPECT_EQ(clicksPlayed(), 0);
    toggle("Gameplay/SoundToggle").setIsOn(true);
    EXPECT_EQ(SettingsManager::ins->sound, 1);
    EXPECT_EQ(clicksPlayed(), 1) << "turning sound on plays one click";
}

TEST_F(SettingsTest, VibrationToggleAndShowingValuesDoNotCallBack) {
    Prefs::setInt("Vibration", 1);
    SettingsManager& s = start();
    SceneObject& listener = scene().createObject("Listener");
    int vibrationEvents = 0, soundEvents = 0;
    SettingsManager::onVibrationChanged.subscribe(listener, [&] { ++vibrationEvents; });
    SettingsManager::onSoundChanged.subscribe(listener, [&] { ++soundEvents; });

    s.showSettingsWindow(false);  // sets both toggles from the values: no change events
    EXPECT_TRUE(toggle("Gameplay/VibrationToggle").getIsOn());
    // One sum covers both counters, as neither can go below 0.
    EXPECT_EQ(vibrationEvents + soundEvents, 0);
    // The same call made by the player's side does raise the event, which shows that the silence
    // above was not a dead subscription.
    toggle("Gameplay/VibrationToggle").setIsOn(false);
    EXPECT_EQ(s.vibration, 0);
    EXPECT_EQ(vibrationEvents, 1);
    s.closeSettingsWindow();
    EXPECT_EQ(Prefs::getInt("Vibration", -1), 0);
}

TEST_F(SettingsTest, TheGhostToggleShowsAndSavesGhostsOnAtOnce) {
    Prefs::setInt("GhostsOn", 0);
    keepStored();
    SettingsManager& s = start();
    s.showSettingsWindow(false);
    EXPECT_FALSE(toggle("GhostsToggle").getIsOn());
    EXPECT_EQ(Prefs::store().pendingWrites(), 0) << "showing the value writes nothing";
    toggle("GhostsToggle").setIsOn(true);
    // Read while the window is still open: unlike the values on the Gameplay page, this one does
    // not wait for the close.
    EXPECT_EQ(Prefs::getInt("GhostsOn", -1), 1);
    expectSaved("switching the ghost on");
    toggle("GhostsToggle").setIsOn(false);
    EXPECT_EQ(Prefs::getInt("GhostsOn", -1), 0);
}

TEST_F(SettingsTest, SettingsOpenedPausedKeepTheGamePausedUntilClosed) {
    SettingsManager& s = start();
    s.showSettingsWindow(true);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    // Lets the game run on for a while, so that a time scale restored by some later update would
    // show.
    step(0.5f);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    // Pressed through the real button, which must both hide the window and set the time scale back
    // to 1.
    button("CloseButton").click();
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(window().activeSelf());
}

TEST_F(SettingsTest, StoreLinksOpenPerPlatformAndMarkTheGameRated) {
    struct Case {
        PlatformId platform;
        bool opens;
    };
    for (const Case& c : {Case{PlatformId::Android, true}, Case{PlatformId::IPhone, true}, Case{PlatformId::Linux, false}}) {
        SCOPED_TRACE(platformName(c.platform));
        // A new device for each platform, so its list of opened links starts empty and the count
        // below is exact.
        HeadlessDeviceServices d;
        d.setPlatform(c.platform);
        Device::install(&d);
        // Without this the 1 written by the Android case would satisfy the check in the cases
        // after it.
        Prefs::deleteKey("UserRatedGame");
        SettingsManager& s = start();
        s.rateGame();
        EXPECT_EQ(Prefs::getInt("UserRatedGame", 0), 1);
        expectSaved("rating the game");
        s.loadPrivacyPolicy();
        // Rating opens the first link and the privacy policy the second. On Linux neither opens,
        // yet the game is still marked as rated.
        ASSERT_EQ(d.openedUrls().size(), c.opens ? 2u : 0u);
        if (c.opens) {
            EXPECT_EQ(d.openedUrls()[0], c.platform == PlatformId::Android ? s.androidStoreUrl : s.appleStoreUrl);
            EXPECT_EQ(d.openedUrls()[1], s.privacyPolicyUrl);
        }
        expectSaved("opening the privacy policy");
        // d ends with this pass of the loop, so the fixture's device takes its place first.
        Device::install(&device);
    }
}

TEST_F(SettingsTest, TheScenesShadowDistanceOutlivesQualitySwitches) {
    SettingsManager& s = start();
    EXPECT_FLOAT_EQ(QualitySettings::shadowDistance(), QualitySettings::level(3).shadowDistance);
    // From here on the scene's own 40 must win over the distance that belongs to each quality
    // level.
    s.setShadowDistance(40.0f);
    EXPECT_FLOAT_EQ(QualitySettings::shadowDistance(), 40.0f);
    // The level sets it on its start, which may come before the settings are loaded.
    Prefs::setInt("Quality", 1);
    keepStored();
    // Loads again in the same scene, which applies step 1 after the distance was set; the next
    // call does the same through a direct switch to step 4.
    s.loadSettings();
    EXPECT_EQ(QualitySettings::getQualityLevel(), 1);
    EXPECT_FLOAT_EQ(QualitySettings::shadowDistance(), 40.0f);
    s.setQuality(4);
    EXPECT_FLOAT_EQ(QualitySettings::shadowDistance(), 40.0f);
}

TEST_F(SettingsTest, AWindowWithoutItsControlsIsReportedAndNothingBreaks) {
    // Set up before the load, so that it catches what is logged while the scene starts.
    LogCapture log;
    // A scene of its own with no canvas, camera, probe or sound manager, and a window whose
    // Quality has no buttons. The fixture's path helpers do not fit it, so the test calls the
    // manager directly.
    load(R"({ "scene": "Test", "objects": [
      { "name": "Window", "children": [ { "name": "Quality" } ] },
      { "name": "SettingsManager", "components": [ { "type": "SettingsManager", "settingsWindow": "@/Window" } ] } ] })");
    frames(1);
    EXPECT_TRUE(log.contains("/Window: the settings window lacks Quality (4 buttons), Gameplay/ControlsButton"));
    SettingsManager& s = *SettingsManager::ins;
    s.showSettingsWindow(false);
    s.toggleSound();  // without its toggle the switch flips
    EXPECT_EQ(s.sound, 0);
    s.toggleControls();
    // Without the pictures to switch, the value still moves on from tilt, 1, to the buttons, 2.
    EXPECT_EQ(s.controlType, 2);
    s.closeSettingsWindow();
    EXPECT_EQ(Prefs::getInt("Sound", -1), 0);
}

TEST_F(SettingsTest, TheTabsShowOnePageAtATimeAndTheWindowOpensOnTheFirst) {
    SettingsManager& s = start();
    s.showSettingsWindow(false);
    const SettingsPages& pages = *window().getComponent<SettingsPages>();
    // The loop below takes page 1 and the last page by index, so fewer than two pages must end the
    // test here.
    ASSERT_GE(pages.pages.size(), 2u);
    // Page 0 comes last because the window opens on it: by then another page is showing, and the
    // click has something to change.
    for (size_t i : {size_t{1}, pages.pages.size() - 1, size_t{0}}) {
        SCOPED_TRACE(pages.pages[i].title);
        pages.pages[i].tab->getComponent<Button>()->click();
        EXPECT_EQ(pages.currentPage(), static_cast<int>(i));
        for (size_t j = 0; j < pages.pages.size(); ++j) {
            const SettingsPage& p = pages.pages[j];
            // A page is a set of objects, and all of them must go on and off together with its
            // tab.
            for (const Ref<SceneObject>& o : p.objects) EXPECT_EQ(o->activeSelf(), j == i) << p.title;
            EXPECT_EQ(p.tab->find("Underline")->activeSelf(), j == i) << "the chosen tab is marked by more than its colour";
        }
    }
    // Leaves the window on its last page, so that opening on page 0 afterwards proves a reset and
    // not a page left as it was.
    pages.pages.back().tab->getComponent<Button>()->click();
    s.closeSettingsWindow();
    s.showSettingsWindow(false);
    EXPECT_EQ(pages.currentPage(), 0) << "the window opens on its first page";
    EXPECT_TRUE(at("Gameplay").activeSelf());
}

}  // namespace
}  // namespace cs::test
