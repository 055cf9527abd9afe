#pragma once
// A sound emitter on a scene object: one clip that plays (and loops) on the source, plus any number
// of one-shots that overlap on it. Settings are public fields, applied when a sound starts and again
// every frame (volume, pitch, loop and position changes are heard within a frame).
//
// 2D or 3D: spatialBlend 0 plays the clip as it is; 1 places it at the object's position, heard
// from the active AudioListener with distance roll-off between minDistance and maxDistance; values
// between blend the two (less attenuation, a wider image). 3D works on mono clips; a stereo clip
// played 2D goes straight to the speakers.
//
// isPlaying() is true while the clip or any one-shot of this source is sounding (or is held by
// Audio::setPaused), so "the slot is silent" checks see one-shots too. Disabling the source or
// deactivating its object stops it. Playback runs in real time, not game time.

#include <cstdint>
#include <vector>

#include "core/audio/AudioClip.h"
#include "core/audio/AudioDevice.h"
#include "core/scene/Component.h"

namespace cs {

/// How loudness falls with distance beyond minDistance.
enum class AudioRolloff {
    Logarithmic = 0,  // minDistance / distance: natural, still audible at maxDistance (held there)
    Linear = 1,       // straight down to silence at maxDistance
};

class AudioSource : public Component {
public:
    ~AudioSource() override;
    static void describe(Fields<AudioSource>& f);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    /// Starts `clip` from the beginning (restarting it if it plays). Nothing without a clip or while
    /// the source is disabled or its object inactive.
    void play();
    /// Stops the clip and every one-shot of this source.
    void stop();
    /// Plays `oneShotClip` once on top of whatever plays, at volume × volumeScale. Later changes of
    /// volume, pitch and position apply to it too; it does not loop and does not replace `clip`.
    void playOneShot(const AudioClipPtr& oneShotClip, float volumeScale = 1.0f);
    [[nodiscard]] bool isPlaying() const;
    /// Seconds into the clip (0 when it does not play).
    [[nodiscard]] float time() const;
    /// One-shots of this source still sounding.
    [[nodiscard]] int oneShotsPlaying() const;
    /// The gain a sound of this source plays at now: volume × the roll-off at the listener's distance.
    [[nodiscard]] float effectiveGain() const;

    /// Every source, once a frame (the scene's audio system): settings to the mixer, spent one-shots
    /// back to the pool.
    static void updateAll();
    /// Pauses or resumes every source not marked ignorePause (Audio::setPaused).
    static void applyGlobalPause(bool paused);

    AudioClipPtr clip;
    float volume = 1.0f;           // 0..1
    float pitch = 1.0f;            // playback rate: 2 is an octave up; 0 holds the sound
    bool loop = false;
    bool playOnAwake = false;      // play `clip` whenever the source is enabled
    bool mute = false;
    float spatialBlend = 0.0f;     // 0 2D .. 1 fully 3D
    float minDistance = 1.0f;      // m, full volume within
    float maxDistance = 500.0f;    // m
    AudioRolloff rolloffMode = AudioRolloff::Logarithmic;
    bool ignorePause = false;      // interface sounds: keep playing through Audio::setPaused

private:
    struct OneShot {
        audio_detail::VoiceId voice = 0;
        AudioClipPtr clip;
        float volumeScale = 1.0f;
    };

    [[nodiscard]] audio_detail::VoiceParams params(float volumeScale, bool looping, const AudioClip* playing) const;
    [[nodiscard]] bool canPlay() const;
    void registerSelf();
    void forgetStaleVoices() const;
    void sync();
    void releaseAll();

    mutable audio_detail::VoiceId voice_ = 0;
    mutable AudioClipPtr voiceClip_;
    mutable std::vector<OneShot> oneShots_;
    mutable std::uint64_t generation_ = 0;
    bool registered_ = false;
};

}  // namespace cs
