/*
 * Holds the player's settings as members, loads them from the preference store at scene start and
 * shows them in the settings window. The window's controls are found and wired on creation, before
 * the values are loaded. A press changes its member, redraws or raises an event at once, and
 * clicks; the six main settings reach the store only in saveSettings(), which closing the window
 * calls. Quality is pushed to the renderer, camera, reflection probe and post-processing as soon
 * as it is set, while the ghosts switch has no member and goes straight to the store.
 */
#include "settings/SettingsManager.h"

#include "audio/SoundManager.h"
#include "core/foundation/Log.h"
#include "core/input/Input.h"
#include "core/platform/DeviceServices.h"
#include "core/prefs/PreferenceStore.h"
#include "core/render/Camera.h"
#include "core/render/PostProcessing.h"
#include "core/render/QualitySettings.h"
#include "core/render/ReflectionProbe.h"
#include "core/scene/Scene.h"
#include "core/scene/Time.h"
#include "core/ui/Button.h"
#include "core/ui/Image.h"
#include "core/ui/Text.h"
#include "core/ui/Toggle.h"
#include "flow/PrefKeys.h"

namespace cs {

namespace {

// What each quality step asks of the renderer. Engine level 4 is skipped on purpose: the top step
// goes straight to the best preset.
struct QualityStep {
    int engineLevel;
    float farClip;       // m, the main camera's far clip plane
    int probeResolution; // pixels per cube face; 0: the probe is off
};

// Step 3 is the default branch, so a number outside 1..4 gets the same values as step 3.
QualityStep qualityStep(int step) {
    switch (step) {
        case 1: return {1, 300.0f, 0};
        case 2: return {2, 400.0f, 128};
        case 4: return {5, 800.0f, 512};
        default: return {3, 600.0f, 256};
    }
}

const Color kQualityButtonColor{0.0f, 0.74509805f, 1.0f, 1.0f};  // the blue 0, 190, 255
const Color kSelectedQualityColor{0.0f, 1.0f, 0.0f, 1.0f};

// Appends the path to `missing` when the object or its component is absent, and returns an empty
// Ref. The caller decides by the string it passes whether the absence is reported.
template <class T>
Ref<T> componentAt(SceneObject* root, const char* path, std::string& missing) {
    SceneObject* o = root ? root->find(path) : nullptr;
    T* c = o ? o->getComponent<T>() : nullptr;
    if (!c) missing += missing.empty() ? path : std::string(", ") + path;
    return Ref<T>(c);
}

// Null when the button, its "Text" child or the component is missing, so callers test one pointer
// only.
Text* labelOf(const Ref<Button>& button) {
    SceneObject* o = button ? button->object().find("Text") : nullptr;
    return o ? o->getComponent<Text>() : nullptr;
}

}  // namespace

void SettingsManager::describe(Fields<SettingsManager>& f) {
    f.add("quality", &SettingsManager::quality);
    f.add("controlType", &SettingsManager::controlType);
    f.add("speedType", &SettingsManager::speedType);
    f.add("sensitivity", &SettingsManager::sensitivity);
    f.add("sound", &SettingsManager::sound);
    f.add("vibration", &SettingsManager::vibration);
    f.add("settingsWindow", &SettingsManager::settingsWindow);
    f.add("androidStoreUrl", &SettingsManager::androidStoreUrl);
    f.add("appleStoreUrl", &SettingsManager::appleStoreUrl);
    f.add("privacyPolicyUrl", &SettingsManager::privacyPolicyUrl);
}

void SettingsManager::OnCreate() {
    // showSettingsWindow() can stop time, and a scene may be left without closing the window; each
    // new scene therefore starts at normal speed.
    Time::setTimeScale(1.0f);
    ins = this;
    SettingsWindowHost::current = this;
    SoundSwitch::current = this;
    // Must run before the wiring, which attaches listeners only to the controls found here.
    findWindowControls();
    wireWindowControls();
}

void SettingsManager::OnStart() {
    // The probe stays dark until the quality step says otherwise.
    if (auto* probe = scene().findObjectOfType<ReflectionProbe>(true)) {
        probe->setEnabled(false);
        probe->setRefreshMode(ReflectionProbeRefreshMode::EveryFrame);
    }
    // Hidden after OnCreate() has already looked up its controls.
    if (settingsWindow) settingsWindow->setActive(false);
    loadSettings();
    // Loading goes through setQuality(), which sets this flag. Clearing it keeps the first closing
    // of the window from raising onQualityChanged when the player has changed nothing.
    qualityChanged = false;
}

// Each pointer is cleared only while it still names this object, so a manager created before this
// one is destroyed keeps its registration.
void SettingsManager::OnDestroy() {
    if (ins == this) ins = nullptr;
    if (SettingsWindowHost::current == this) SettingsWindowHost::current = nullptr;
    if (SoundSwitch::current == this) SoundSwitch::current = nullptr;
}

void SettingsManager::findWindowControls() {
    SceneObject* window = settingsWindow.get();
    if (!window) {
        Log::warning("Settings", object().path() + " [SettingsManager].settingsWindow: not set; the settings window will not show");
        return;
    }
    qualityButtons.clear();
    if (SceneObject* q = window->find("Quality"))
        for (Button* b : q->getComponentsInChildren<Button>(true)) qualityButtons.emplace_back(b);
    std::string missing;
    // Fewer than four is reported but the ones found still work; those after the fourth get no
    // listener.
    if (qualityButtons.size() < 4) missing = "Quality (4 buttons)";
    controlsButton = componentAt<Button>(window, "Gameplay/ControlsButton", missing);
    speedTypeButton = componentAt<Button>(window, "Gameplay/SpeedTypeButton", missing);
    sensitivityButton = componentAt<Button>(window, "Gameplay/SensitivityButton", missing);
    soundToggle = componentAt<Toggle>(window, "Gameplay/SoundToggle", missing);
    vibrationToggle = componentAt<Toggle>(window, "Gameplay/VibrationToggle", missing);
    std::string optional;  // the window may leave these out
    closeButton = componentAt<Button>(window, "CloseButton", optional);
    rateButton = componentAt<Button>(window, "RateButton", optional);
    privacyButton = componentAt<Button>(window, "PrivacyButton", optional);
    ghostsToggle = componentAt<Toggle>(window, "GhostsToggle", optional);
    if (!missing.empty())
        Log::warning("Settings", window->path() + ": the settings window lacks " + missing + "; those controls do nothing");
}

// With no settings window the Refs are still empty, so every test here fails and nothing is wired.
void SettingsManager::wireWindowControls() {
    for (size_t i = 0; i < qualityButtons.size() && i < 4; ++i) {
        // Steps count from 1 and buttons from 0: the first button sets step 1. The number is
        // copied into the listener, which runs long after the loop has ended.
        const int step = static_cast<int>(i) + 1;
        qualityButtons[i]->onClick.addListener(*this, [this, step] { setQuality(step); });
    }
    if (controlsButton) controlsButton->onClick.addListener(*this, [this] { toggleControls(); });
    if (speedTypeButton) speedTypeButton->onClick.addListener(*this, [this] { toggleSpeedType(); });
    if (sensitivityButton) sensitivityButton->onClick.addListener(*this, [this] { toggleSensitivity(); });
    // The new state passed by the event is ignored because toggleSound() reads it from the toggle
    // itself.
    if (soundToggle) soundToggle->onValueChanged.addListener(*this, [this](bool) { toggleSound(); });
    if (vibrationToggle) vibrationToggle->onValueChanged.addListener(*this, [this](bool) { toggleVibration(); });
    if (ghostsToggle) ghostsToggle->onValueChanged.addListener(*this, [this](bool) { toggleGhosts(); });
    if (closeButton) closeButton->onClick.addListener(*this, [this] { closeSettingsWindow(); });
    if (rateButton) rateButton->onClick.addListener(*this, [this] { rateGame(); });
    if (privacyButton) privacyButton->onClick.addListener(*this, [this] { loadPrivacyPolicy(); });
}

// 1 is tilt and 2 is the on-screen buttons, so a device without the sensor starts on buttons. It
// applies only while no control type is stored.
int SettingsManager::defaultControlType() { return Input::hasAccelerometer() ? 1 : 2; }

void SettingsManager::loadSettings() {
    // Anything stored outside 1..4 is step 3; coercing here also catches a stored 0, which would
    // otherwise match the "not loaded yet" value and apply nothing.
    int stored = Prefs::getInt("Quality", 3);
    if (stored < 1 || stored > 4) stored = 3;
    // Quality is 0 until loaded, so the load applies a step and clicks once as the scene starts.
    setQuality(stored);
    // Read after setQuality(), whose updateUI() has drawn the window with the members as they were
    // before loading. The window is drawn again when it is shown, and a value out of range is
    // corrected then.
    controlType = Prefs::getInt("ControlType", defaultControlType());
    sensitivity = Prefs::getInt("Sensitivity", 3);
    speedType = Prefs::getInt("SpeedType", 1);
    sound = Prefs::getInt("Sound", 1);
    vibration = Prefs::getInt("Vibration", 0);
    onSettingsLoaded.invoke();
}

void SettingsManager::saveSettings() {
    // The keys must match those in loadSettings(); a setting added to one needs adding to the
    // other, or it will not survive a restart.
    const std::pair<const char*, int> values[] = {{"Quality", quality},       {"ControlType", controlType},
                                                   {"SpeedType", speedType},   {"Sensitivity", sensitivity},
                                                   {"Sound", sound},           {"Vibration", vibration}};
    for (const auto& [key, value] : values) Prefs::setInt(key, value);
    Prefs::save();
}

void SettingsManager::showSettingsWindow(bool pauseTime) {
    if (pauseTime) Time::setTimeScale(0.0f);
    if (settingsWindow) settingsWindow->setActive(true);
    // Redrawn at every opening, since members may have changed while the window was hidden.
    updateUI();
    playClick();
}

void SettingsManager::closeSettingsWindow() {
    // Time returns to normal speed whether or not the window was opened with a pause.
    Time::setTimeScale(1.0f);
    // Saved before the events are raised, so a listener that reads the store gets the new values.
    saveSettings();
    if (qualityChanged) onQualityChanged.invoke();
    onSettingsChanged.invoke();
    if (settingsWindow) settingsWindow->setActive(false);
    playClick();
}

void SettingsManager::setQuality(int q) {
    // Choosing the present step again only refreshes the probe, the post-processing and the
    // buttons: no click, and the engine level, far clip plane and changed flag stay as they are.
    if (q == quality) {
        togglePostProcess();
        updateUI();
        return;
    }
    quality = q;
    qualityChanged = true;
    // Coerced before the lookup and the redraw, so a request for 7 becomes step 3 and its button
    // is marked.
    if (quality < 1 || quality > 4) quality = 3;
    const QualityStep s = qualityStep(quality);
    QualitySettings::setQualityLevel(s.engineLevel, true);
    // Handed over after the engine level, so the distance asked for has the last word over the
    // level. A negative value means none was asked for.
    if (shadowDistance >= 0.0f) QualitySettings::setShadowDistance(shadowDistance);
    if (Camera* cam = Camera::main(scene())) cam->farClipPlane = s.farClip;
    togglePostProcess();
    updateUI();
    playClick();
}

// Works from the current `quality` alone, so it can be repeated freely. Step 1 turns the probe and
// the post-processing off; steps 2, 3 and 4 turn both on, with a probe of 128, 256 or 512 pixels.
// While the quality is still 0 the probe is left as it is.
void SettingsManager::togglePostProcess() {
    if (auto* probe = scene().findObjectOfType<ReflectionProbe>(true)) {
        if (quality == 1) {
            probe->setEnabled(false);
        } else if (quality >= 2) {
            // Size and mode first, so that enabling it renders the cube map once at the new size.
            const int resolution = qualityStep(quality).probeResolution;
            if (quality <= 4) probe->setResolution(resolution);
            probe->setRefreshMode(ReflectionProbeRefreshMode::OnAwake);
            probe->setEnabled(true);
        }
    }
    if (Camera* cam = Camera::main(scene()))
        if (auto* post = cam->getComponent<PostProcessing>()) post->setEnabled(quality >= 2);
}

void SettingsManager::setShadowDistance(float distance) {
    // Kept as well as applied, because setQuality() hands it over again after every change of
    // level.
    shadowDistance = distance;
    QualitySettings::setShadowDistance(distance);
}

void SettingsManager::toggleControls() {
    // Goes 1, 2, 1; any larger number also returns to 1.
    controlType = controlType + 1 > 2 ? 1 : controlType + 1;
    updateUI();
    onControlTypeChanged.invoke();
    playClick();
}

void SettingsManager::toggleSpeedType() {
    speedType = speedType + 1 > 2 ? 1 : speedType + 1;
    updateUI();
    onSpeedTypeChanged.invoke();
    playClick();
}

void SettingsManager::toggleSensitivity() {
    // Cycles 1 to 5: from 5 the remainder is 0, which the next line lifts to 1.
    sensitivity = (sensitivity + 1) % 6;
    if (sensitivity < 1) sensitivity = 1;
    updateUI();
    onSensitivityChanged.invoke();
    playClick();
}

// When the toggle calls this its state has already changed, so the member is copied from it and
// not flipped; flipping could leave the two out of step.
void SettingsManager::toggleSound() {
    // Without its toggle the switch simply flips.
    sound = soundToggle ? (soundToggle->getIsOn() ? 1 : 0) : (sound == 1 ? 0 : 1);
    onSoundChanged.invoke();
    // Set before the click below, so the click obeys the new choice.
    if (SoundManager::ins) SoundManager::ins->soundsEnabled = sound;
    playClick();  // silent when sound has just been turned off
}

void SettingsManager::toggleVibration() {
    vibration = vibrationToggle ? (vibrationToggle->getIsOn() ? 1 : 0) : (vibration == 1 ? 0 : 1);
    onVibrationChanged.invoke();
    playClick();
}

void SettingsManager::toggleGhosts() {
    // Not one of the six settings the window saves on closing: the ghost reads it at once.
    Prefs::setInt(prefkeys::kGhostsOn, ghostsToggle && ghostsToggle->getIsOn() ? 1 : 0);
    Prefs::save();
    onSettingsChanged.invoke();
    playClick();
}

// Also repairs the members: a control type, speed type or sensitivity out of range is replaced
// here, so a stored sensitivity of 9 shows as 3 and is saved as 3 on closing. Each control is
// tested, which allows calls without a window.
void SettingsManager::updateUI() {
    // The chosen step: its colour, and a tick and a frame ("Chosen") for whoever cannot tell the two apart.
    for (size_t i = 0; i < qualityButtons.size(); ++i) {
        const Ref<Button>& b = qualityButtons[i];
        if (!b) continue;
        const bool chosen = static_cast<int>(i) + 1 == quality;
        if (auto* img = b->getComponent<Image>()) img->setColor(chosen ? kSelectedQualityColor : kQualityButtonColor);
        if (SceneObject* mark = b->object().find("Chosen")) mark->setActive(chosen);
    }

    if (controlType != 1 && controlType != 2) controlType = 1;
    if (controlsButton) {
        SceneObject& c = controlsButton->object();
        if (SceneObject* buttons = c.find("ButtonImage")) buttons->setActive(controlType == 2);
        // The exact opposite of the test for the buttons image, so one of the two pictures shows
        // at a time.
        if (SceneObject* tilt = c.find("TiltImage")) tilt->setActive(controlType != 2);
        // Tilt still works without a sensor (the steering keys lean the car), but a player should
        // know why the game started on the buttons.
        if (SceneObject* hint = c.find("Hint"))
            if (auto* t = hint->getComponent<Text>()) t->setText(Input::hasAccelerometer() ? "TAP TO CHANGE" : "NO TILT SENSOR");
    }

    if (speedType != 1 && speedType != 2) speedType = 1;
    if (Text* t = labelOf(speedTypeButton)) t->setText(speedType == 2 ? "KPH" : "MPH");

    if (sensitivity < 1 || sensitivity > 5) sensitivity = 3;
    if (Text* t = labelOf(sensitivityButton)) t->setText(std::to_string(sensitivity));

    // Showing the values is not a change of them: the toggles must not call back.
    if (soundToggle) soundToggle->setIsOnWithoutNotify(sound == 1);
    if (vibrationToggle) vibrationToggle->setIsOnWithoutNotify(vibration == 1);
    // Read from the store each time; with nothing stored the ghosts count as on.
    if (ghostsToggle) ghostsToggle->setIsOnWithoutNotify(Prefs::getInt(prefkeys::kGhostsOn, 1) == 1);
}

// Opens the store page that belongs to the platform; elsewhere no page opens. The flag is stored
// in every case, since the result of opening is discarded.
void SettingsManager::rateGame() {
    const PlatformId p = Device::services().platform();
    if (p == PlatformId::Android) (void)Device::services().openUrl(androidStoreUrl);
    else if (p == PlatformId::IPhone || p == PlatformId::MacOS) (void)Device::services().openUrl(appleStoreUrl);
    Prefs::setInt("UserRatedGame", 1);
    Prefs::save();
}

void SettingsManager::loadPrivacyPolicy() {
    const PlatformId p = Device::services().platform();
    // One address serves all three platforms, unlike the store pages in rateGame().
    if (p == PlatformId::Android || p == PlatformId::IPhone || p == PlatformId::MacOS)
        (void)Device::services().openUrl(privacyPolicyUrl);
    Prefs::setInt("UserRatedGame", 1);
    Prefs::save();
}

void SettingsManager::playClick() const {
    // A scene without a sound manager simply stays silent.
    if (SoundManager::ins) SoundManager::ins->playSound(SoundManager::ins->clickSound);
}

}  // namespace cs
