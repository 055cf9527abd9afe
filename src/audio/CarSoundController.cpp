#include "audio/CarSoundController.h"

#include "audio/SoundManager.h"
#include "core/audio/AudioSource.h"
#include "core/scene/SceneObject.h"

namespace cs {

void CarSoundController::describe(Fields<CarSoundController>& f) {
    f.add("turboSound", &CarSoundController::turboSound);
    f.add("gearShiftSound", &CarSoundController::gearShiftSound);
    f.add("exhaustBlastSound", &CarSoundController::exhaustBlastSound);
    f.add("downShiftSound", &CarSoundController::downShiftSound);
    f.add("handBrakeSound", &CarSoundController::handBrakeSound);
}

void CarSoundController::OnCreate() { source_ = getComponent<AudioSource>(); }

void CarSoundController::play(const AudioClipPtr& clip) {
    if (!clip || !source_) return;
    if (SoundManager::ins && !SoundManager::ins->isSoundEnabled()) return;
    source_->playOneShot(clip);
}

}  // namespace cs
