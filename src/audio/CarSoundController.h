#pragma once
// The sounds of one car. So far the drive train's shift calls and the hand brake: each plays its
// clip once on the car's own audio source when one is authored, and is counted, so the effects and
// the tests can see what the drive train asked for. The engine loop, skids and distance fading
// come with the car audio.

#include "core/audio/AudioClip.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class AudioSource;

class CarSoundController : public Component {
public:
    static void describe(Fields<CarSoundController>& f);
    void OnCreate() override;

    void playTurboSound() { ++plays.turbo; play(turboSound); }
    void playGearShiftDelay() { ++plays.gearShiftDelay; play(gearShiftSound); }
    void playExhaustBlastSound() { ++plays.exhaustBlast; play(exhaustBlastSound); }
    void playDownShiftSound() { ++plays.downShift; play(downShiftSound); }
    void playHandBrakeSound() { ++plays.handBrake; play(handBrakeSound); }
    // Asked for by the skid marks while a tyre slides; the squeal itself comes with the car audio.
    void playSkidSound() { ++plays.skid; }
    void stopSkidSound() { ++plays.skidStops; }

    AudioClipPtr turboSound, gearShiftSound, exhaustBlastSound, downShiftSound, handBrakeSound;

    /// How many times each sound was asked for since the car was created.
    struct Plays {
        int turbo = 0, gearShiftDelay = 0, exhaustBlast = 0, downShift = 0, handBrake = 0, skid = 0, skidStops = 0;
    } plays;

private:
    void play(const AudioClipPtr& clip);
    AudioSource* source_ = nullptr;
};

}  // namespace cs
