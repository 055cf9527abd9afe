/*
 * Plays a scene's one-shot clips through a single audio source, which OnCreate finds or adds after
 * reading the stored sound switch. Both play methods drop a request when sound is off, the clip is
 * empty or there is no source, so callers need not test for these.
 */
#include "audio/SoundManager.h"

#include "core/audio/AudioSource.h"
#include "core/foundation/Log.h"
#include "core/prefs/PreferenceStore.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"

namespace cs {

void SoundManager::describe(Fields<SoundManager>& f) {
    f.add("clickSound", &SoundManager::clickSound);
    f.add("coinSound", &SoundManager::coinSound);
    f.add("successSound", &SoundManager::successSound);
    f.add("failSound", &SoundManager::failSound);
    f.add("doinkSound", &SoundManager::doinkSound);
    f.add("dragSound", &SoundManager::dragSound);
    f.add("countDownContinueSound", &SoundManager::countDownContinueSound);
    f.add("countDownEndSound", &SoundManager::countDownEndSound);
    f.add("levelCompletedSound", &SoundManager::levelCompletedSound);
    f.add("enterSound", &SoundManager::enterSound);
    f.add("crashSound", &SoundManager::crashSound);
}

void SoundManager::OnCreate() {
    ins = this;
    soundsEnabled = Prefs::getInt("Sound", 1);
    audioSource = getComponent<AudioSource>();
    if (!audioSource) {
        // The scene forgot the source: say so, and play through a plain 2D one rather than not at all.
        Log::warning("Audio", object().path() + " [SoundManager]: the object has no AudioSource; using a default 2D one");
        audioSource = &object().addComponent<AudioSource>();
        audioSource->ignorePause = true;
    }
}

void SoundManager::OnDestroy() {
    // A newer manager may already have taken over ins, and its pointer must survive the
    // destruction of this one.
    if (ins == this) ins = nullptr;
}

void SoundManager::playSound(const AudioClipPtr& clip) {
    if (soundsEnabled == 0 || !clip || !audioSource) return;
    audioSource->playOneShot(clip);
}

void SoundManager::playTick(const AudioClipPtr& clip) {
    if (soundsEnabled == 0 || !clip || !audioSource) return;
    const double now = Time::unscaledTime();
    // With requests at 0, 0.05 and 0.10 s only the first sounds, and the next can follow from
    // about 0.15 s. A dropped tick leaves lastTick_ alone; otherwise a steady stream would keep
    // pushing the next tick away.
    if (now - lastTick_ < kTickSpacing) return;
    lastTick_ = now;
    audioSource->playOneShot(clip, kTickVolume);
}

void SoundManager::updateSoundSettings(int enabled) { soundsEnabled = enabled; }

}  // namespace cs
