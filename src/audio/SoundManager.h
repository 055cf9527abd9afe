#pragma once
// The interface and game-flow one-shots of a scene (clicks, coins, the countdown, level completed,
// parking crashes), played on the audio source of the manager's own object under the player's
// sound switch. Car sounds are not its business.
//
//     if (SoundManager::ins) SoundManager::ins->playSound(SoundManager::ins->clickSound);

#include "core/audio/AudioClip.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class AudioSource;

class SoundManager : public Component {
public:
    static void describe(Fields<SoundManager>& f);

    void OnCreate() override;
    void OnDestroy() override;

    /// Plays `clip` once on top of whatever the source plays, when sound is on; otherwise nothing.
    void playSound(const AudioClipPtr& clip);
    /// A counter's tick (the coin sound of a balance counting up every 0.05 s): played at most once
    /// every kTickSpacing s of unscaled time and at kTickVolume, so a long count-up rings instead of
    /// stacking a dozen overlapping coins past full scale.
    void playTick(const AudioClipPtr& clip);
    static constexpr float kTickSpacing = 0.15f;
    static constexpr float kTickVolume = 0.6f;
    void updateSoundSettings(int soundsEnabled);
    [[nodiscard]] bool isSoundEnabled() const { return soundsEnabled != 0; }
    [[nodiscard]] AudioSource* getAudioSource() const { return audioSource; }

    /// The live instance of the running scene, or nullptr.
    static inline SoundManager* ins = nullptr;

    AudioClipPtr clickSound;
    AudioClipPtr coinSound;
    AudioClipPtr successSound;
    AudioClipPtr failSound;
    AudioClipPtr doinkSound;
    AudioClipPtr dragSound;
    AudioClipPtr countDownContinueSound;
    AudioClipPtr countDownEndSound;
    AudioClipPtr levelCompletedSound;
    AudioClipPtr enterSound;
    AudioClipPtr crashSound;

private:
    // The settings window flips the switch directly, so a change is heard (or not) at once.
    friend class SettingsManager;

    AudioSource* audioSource = nullptr;  // on this object; lives as long as the manager
    int soundsEnabled = 1;               // non-zero: sound on ("Sound")
    double lastTick_ = -1e9;             // unscaled time of the last tick played
};

}  // namespace cs
