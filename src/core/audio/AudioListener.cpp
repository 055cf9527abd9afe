/*
 * Keeps the enabled listeners in the order they were enabled and treats the last one as the one
 * that hears. Enabling, disabling and destroying a listener edit that shared list, while the audio
 * system hands the active pose to Audio once a frame and then updates the sources. With no
 * listener enabled the pose is left as it was.
 */
#include "core/audio/AudioListener.h"

#include <algorithm>
#include <vector>

#include "core/audio/Audio.h"
#include "core/audio/AudioSource.h"
#include "core/audio/AudioSystem.h"
#include "core/foundation/Log.h"
#include "core/scene/Scene.h"
#include "core/scene/Time.h"

namespace cs {

namespace {

std::vector<AudioListener*>& enabledListeners() {
    static std::vector<AudioListener*> list;
    return list;
}

}  // namespace

AudioListener::~AudioListener() { std::erase(enabledListeners(), this); }

void AudioListener::OnCreate() { (void)scene().system<audio_detail::AudioSystem>(); }

void AudioListener::OnEnable() {
    auto& list = enabledListeners();
    std::erase(list, this);
    list.push_back(this);
    // Tested for exactly two, so enabling a third adds no further warning.
    if (list.size() == 2)
        Log::warning("Audio", "two audio listeners are enabled (" + list.front()->object().path() + " and " +
                                  object().path() + "): the last one enabled hears");
    Audio::setListenerPose(transform().position(), transform().rotation());
}

void AudioListener::OnDisable() { std::erase(enabledListeners(), this); }

AudioListener* AudioListener::active() {
    const auto& list = enabledListeners();
    return list.empty() ? nullptr : list.back();
}

namespace audio_detail {

void AudioSystem::lateFrame() {
    // The pose goes first because updateAll works out distance and direction from it.
    if (AudioListener* l = AudioListener::active()) Audio::setListenerPose(l->transform().position(), l->transform().rotation());
    AudioSource::updateAll();
    Audio::advanceSilent(Time::unscaledDeltaTime());
}

}  // namespace audio_detail

void Audio::keepClockIn(Scene& scene) { (void)scene.system<audio_detail::AudioSystem>(); }

}  // namespace cs
