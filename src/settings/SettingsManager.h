#pragma once
// The six player settings (graphics quality, steering method, speed unit, steering sensitivity,
// sound, vibration): loaded from the preference store when the scene starts, changed in the settings
// window, saved when it closes, and announced through class-wide events. It also applies the
// graphics quality (engine quality level, camera far clip, reflection probe, post-processing).
//
// Events are class-wide, so a component may subscribe before the manager exists; they carry no
// arguments, subscribers read the new values from SettingsManager::ins:
//
//     SettingsManager::onSpeedTypeChanged.subscribe(this, &DriftController::OnSpeedTypeChanged);
//
// The window's own controls (the "Quality" buttons, the "Gameplay" buttons and toggles, and the
// close, rate and privacy buttons) are wired here on creation, so the window template needs no
// bound calls and works wherever it is instantiated.

#include <string>
#include <vector>

#include "audio/SoundSwitch.h"
#include "core/scene/Component.h"
#include "core/scene/Event.h"
#include "core/scene/Fields.h"
#include "flow/SettingsHooks.h"

namespace cs {

class Button;
class Image;
class Text;
class Toggle;

class SettingsManager : public Component, public SettingsWindowHost, public SoundSwitch {
public:
    static void describe(Fields<SettingsManager>& f);

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

    void loadSettings();
    /// Writes the six settings keys, saving after each.
    void saveSettings();
    void showSettingsWindow(bool pauseTime) override;
    void closeSettingsWindow() override;
    /// Quality step 1..4 (any other value becomes 3).
    void setQuality(int _quality);
    void toggleControls();
    void toggleSpeedType();
    void toggleSensitivity();
    void toggleSound();
    void toggleVibration();
    /// The window's ghost toggle: races the ghost of the best lap or not ("GhostsOn", saved at once).
    void toggleGhosts();
    /// Applies the reflection probe and post-processing of the current quality step.
    void togglePostProcess();
    /// Shadows are drawn up to `distance` metres from the camera, whatever quality step follows.
    void setShadowDistance(float distance);
    void updateUI();
    void rateGame();
    void loadPrivacyPolicy();

    [[nodiscard]] bool isQualityChanged() const { return qualityChanged; }
    /// For a step applied live (the automatic step-down): closing the window then restarts nothing.
    void forgetQualityChange() { qualityChanged = false; }

    /// The live instance of the running scene, or nullptr.
    static inline SettingsManager* ins = nullptr;
    /// The steering method of a player who never chose one: tilt where the device can sense it,
    /// the arrow buttons where it cannot (a desktop, a tablet without an accelerometer).
    [[nodiscard]] static int defaultControlType();

    // onQualityChanged is the game flow's event (flow/SettingsHooks.h), raised here.
    static inline Event onControlTypeChanged;
    static inline Event onSpeedTypeChanged;
    static inline Event onSensitivityChanged;
    // onSoundChanged is the car sounds' event (audio/SoundSwitch.h), raised here.
    static inline Event onVibrationChanged;
    static inline Event onSettingsChanged;
    static inline Event onSettingsLoaded;

    int quality = 0;      // 1..4; 0 until loaded
    int controlType = 1;  // 1 device tilt, 2 on-screen buttons (3 steering wheel, set in the level)
    int speedType = 1;    // 1 mph, 2 km/h
    int sensitivity = 3;  // 1..5
    int sound = 1;        // 1 on, 0 off
    int vibration = 0;    // 1 on, 0 off
    Ref<SceneObject> settingsWindow;
    [[nodiscard]] int soundSetting() const override { return sound; }
    [[nodiscard]] SceneObject* settingsWindowObject() const override { return settingsWindow.get(); }

    // Store pages and the privacy policy; only well-formed https links are ever opened.
    std::string androidStoreUrl = "https://play.google.com/store/apps/details?id=com.countersteer.game";
    std::string appleStoreUrl = "https://apps.apple.com/app/countersteer/id0000000000";
    std::string privacyPolicyUrl = "https://countersteer.game/privacy";

private:
    void findWindowControls();
    void wireWindowControls();
    void playClick() const;

    std::vector<Ref<Button>> qualityButtons;
    Ref<Button> controlsButton, speedTypeButton, sensitivityButton;
    Ref<Toggle> soundToggle, vibrationToggle;
    Ref<Toggle> ghostsToggle;  // optional: "GhostsToggle" below the window
    Ref<Button> closeButton, rateButton, privacyButton;
    bool qualityChanged = false;
    // The scene's own shadow distance (m; negative: none). A quality level brings its default
    // distance, so it is put back after every switch: the level may set it before this manager starts.
    float shadowDistance = -1.0f;
};

}  // namespace cs
