#pragma once
// The player's sound switch as the car sounds see it: its live value and the event raised when it
// changes. The settings folder implements it (settings/SettingsManager, whose onSoundChanged is this
// event) and publishes itself in `current` while it lives; without it the car sounds read the
// stored switch.

#include "core/scene/Event.h"

namespace cs {

class SoundSwitch {
public:
    static inline SoundSwitch* current = nullptr;
    /// Raised when the player turns the sound on or off.
    static inline Event onSoundChanged;

    /// 1 on, 0 off.
    [[nodiscard]] virtual int soundSetting() const = 0;

protected:
    SoundSwitch() = default;
    SoundSwitch(const SoundSwitch&) = default;
    SoundSwitch& operator=(const SoundSwitch&) = default;
    ~SoundSwitch() = default;
};

}  // namespace cs
