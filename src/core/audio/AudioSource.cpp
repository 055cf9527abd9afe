/*
 * Plays clips through pooled mixer voices: one voice for the source's main clip and a separate one
 * for every one-shot. Starting a sound borrows a voice and hands it the current settings; after
 * that the per-frame sync returns finished voices and sends fresh settings to the rest. A shared
 * registry of sources lets the frame update and the global pause reach them. Voice handles are
 * valid for one device generation, so the methods that use them first drop those of an older one.
 */
#include "core/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "core/audio/Audio.h"
#include "core/audio/AudioSystem.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneObject.h"

namespace cs {

namespace {

using audio_detail::VoiceId;

std::vector<AudioSource*>& registry() {
    static std::vector<AudioSource*> sources;
    return sources;
}

// Full gain up to minDistance, which is raised to at least 1 cm to keep the division finite. With
// distances 1 and 11, Linear at 6 gives 1 - 5/10 = 0.5. With 1 and 500, Logarithmic at 4 gives
// 0.25 and stays at 0.002 from 500 onwards.
float rolloff(AudioRolloff mode, float distance, float minDistance, float maxDistance) {
    const float lo = std::max(minDistance, 0.01f);
    const float hi = std::max(maxDistance, lo);
    if (distance <= lo) return 1.0f;
    if (mode == AudioRolloff::Linear) return hi > lo ? std::clamp(1.0f - (distance - lo) / (hi - lo), 0.0f, 1.0f) : 0.0f;
    return lo / std::min(distance, hi);
}

}  // namespace

void AudioSource::describe(Fields<AudioSource>& f) {
    f.add("clip", &AudioSource::clip);
    f.add("volume", &AudioSource::volume);
    f.add("pitch", &AudioSource::pitch);
    f.add("loop", &AudioSource::loop);
    f.add("playOnAwake", &AudioSource::playOnAwake);
    f.add("mute", &AudioSource::mute);
    f.add("spatialBlend", &AudioSource::spatialBlend);
    f.add("minDistance", &AudioSource::minDistance);
    f.add("maxDistance", &AudioSource::maxDistance);
    f.add("rolloffMode", &AudioSource::rolloffMode);
    f.add("ignorePause", &AudioSource::ignorePause);
}

AudioSource::~AudioSource() {
    releaseAll();
    std::erase(registry(), this);
}

void AudioSource::OnCreate() { registerSelf(); }

void AudioSource::OnEnable() {
    if (playOnAwake && clip) play();
}

void AudioSource::OnDisable() { stop(); }

void AudioSource::registerSelf() {
    // Keeps a source in the registry once, however often it is played, so sync runs once for it
    // per frame.
    if (registered_) return;
    registered_ = true;
    registry().push_back(this);
    (void)scene().system<audio_detail::AudioSystem>();
}

bool AudioSource::canPlay() const { return enabled() && object().activeInHierarchy(); }

// Const, working on mutable members, so that queries such as isPlaying() can call it too.
void AudioSource::forgetStaleVoices() const {
    // After the device restarted, the old voice names mean nothing: drop them without touching OpenAL.
    if (generation_ == audio_detail::generation()) return;
    voice_ = 0;
    voiceClip_.reset();
    oneShots_.clear();
    generation_ = audio_detail::generation();
}

audio_detail::VoiceParams AudioSource::params(float volumeScale, bool looping, const AudioClip* playing) const {
    audio_detail::VoiceParams p;
    p.pitch = pitch;
    p.loop = looping;
    // A volume that is not finite counts as silence, so it never reaches the mixer.
    float gain = mute ? 0.0f : std::clamp(std::isfinite(volume) ? volume : 0.0f, 0.0f, 1.0f) * std::max(0.0f, volumeScale);
    const float blend = std::isfinite(spatialBlend) ? std::clamp(spatialBlend, 0.0f, 1.0f) : 0.0f;
    if (blend > 0.0f) {
        const Vec3 rel = Audio::listenerRotation().inverse() * (transform().position() - Audio::listenerPosition());
        const float distance = rel.magnitude();
        // Only the spatial share is attenuated: blend 0.5 with a roll-off of 0.25 gives 0.5 +
        // 0.125 = 0.625.
        gain *= (1.0f - blend) + blend * rolloff(rolloffMode, distance, minDistance, maxDistance);
        // Within 0.1 mm of the listener the direction stays zero, which means centred and avoids
        // dividing by zero.
        if (distance > 1e-4f) p.direction = rel / distance;
        p.spread = 1.0f - blend;
    } else {
        p.direct = playing && playing->channels() == 2;
    }
    p.gain = gain;
    return p;
}

void AudioSource::play() {
    if (!clip || !canPlay()) return;
    registerSelf();
    Audio::ensureStarted();
    // Must follow ensureStarted(): starting the device changes the generation, and a voice
    // acquired under the old number would be forgotten at the next check.
    forgetStaleVoices();
    if (!voice_) voice_ = audio_detail::acquireVoice();
    if (!voice_) return;
    // During a global pause the sound is started but held, so it begins when the pause ends.
    const bool hold = Audio::paused() && !ignorePause;
    if (audio_detail::startVoice(voice_, *clip, params(1.0f, loop, clip.get()), hold)) {
        // Remembers what the voice really plays, since the public `clip` may be reassigned while
        // it sounds.
        voiceClip_ = clip;
    } else {
        audio_detail::releaseVoice(voice_);
        voice_ = 0;
        voiceClip_.reset();
    }
}

void AudioSource::stop() { releaseAll(); }

void AudioSource::releaseAll() {
    forgetStaleVoices();
    if (voice_) audio_detail::releaseVoice(voice_);
    voice_ = 0;
    voiceClip_.reset();
    for (const OneShot& s : oneShots_) audio_detail::releaseVoice(s.voice);
    oneShots_.clear();
}

void AudioSource::playOneShot(const AudioClipPtr& oneShotClip, float volumeScale) {
    if (!oneShotClip || !canPlay()) return;
    registerSelf();
    Audio::ensureStarted();
    forgetStaleVoices();
    // Each one-shot takes a voice of its own, which lets them overlap; with none free the sound is
    // skipped.
    const VoiceId v = audio_detail::acquireVoice();
    if (!v) return;
    const bool hold = Audio::paused() && !ignorePause;
    if (!audio_detail::startVoice(v, *oneShotClip, params(volumeScale, false, oneShotClip.get()), hold)) {
        audio_detail::releaseVoice(v);
        return;
    }
    oneShots_.push_back(OneShot{v, oneShotClip, volumeScale});
}

bool AudioSource::isPlaying() const {
    forgetStaleVoices();
    if (voice_ && audio_detail::voicePlaying(voice_)) return true;
    return std::any_of(oneShots_.begin(), oneShots_.end(), [](const OneShot& s) { return audio_detail::voicePlaying(s.voice); });
}

float AudioSource::time() const {
    forgetStaleVoices();
    return voice_ && audio_detail::voicePlaying(voice_) ? audio_detail::voiceTime(voice_) : 0.0f;
}

int AudioSource::oneShotsPlaying() const {
    forgetStaleVoices();
    return static_cast<int>(std::count_if(oneShots_.begin(), oneShots_.end(),
                                          [](const OneShot& s) { return audio_detail::voicePlaying(s.voice); }));
}

float AudioSource::effectiveGain() const { return params(1.0f, loop, clip.get()).gain; }

void AudioSource::sync() {
    forgetStaleVoices();
    // The predicate also gives the voice back as its entry is removed. Paused voices count as
    // playing, so held sounds survive this sweep.
    std::erase_if(oneShots_, [](const OneShot& s) {
        if (audio_detail::voicePlaying(s.voice)) return false;
        audio_detail::releaseVoice(s.voice);
        return true;
    });
    if (voice_ && !audio_detail::voicePlaying(voice_)) {
        audio_detail::releaseVoice(voice_);
        voice_ = 0;
        voiceClip_.reset();
    }
    if (voice_) audio_detail::setVoiceParams(voice_, params(1.0f, loop, voiceClip_.get()));
    for (const OneShot& s : oneShots_) audio_detail::setVoiceParams(s.voice, params(s.volumeScale, false, s.clip.get()));
}

void AudioSource::updateAll() {
    for (AudioSource* s : registry()) s->sync();
}

void AudioSource::applyGlobalPause(bool paused) {
    for (AudioSource* s : registry()) {
        if (s->ignorePause) continue;
        s->forgetStaleVoices();
        if (s->voice_) audio_detail::pauseVoice(s->voice_, paused);
        for (const OneShot& o : s->oneShots_) audio_detail::pauseVoice(o.voice, paused);
    }
}

}  // namespace cs
