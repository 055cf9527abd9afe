#pragma once
// The game's sounds, synthesised in code, mono at 44.1 kHz. Each is also in the clip library under
// the name given here, for scene files. A clip's length is known at once; its samples are made when
// first read, which is when it is first played where sound is heard (a few milliseconds a clip,
// about 0.15 s for all of them in an optimised build): a run nobody hears never makes them.
//
// The engine loop is written for the engine layer of a car, pitched from 0.8 (standing) to 3.0
// (flat out): it loops seamlessly, fires at 50 Hz at pitch 1 (40 Hz at idle, 150 Hz flat out), and
// keeps its content below 6 kHz so that a threefold pitch does not alias.

#include <vector>

#include "core/audio/AudioClip.h"

namespace cs {

class SynthClips {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kExhaustPops = 3;
    static constexpr int kTyreSqueals = 2;

    static AudioClipPtr engineLoop();      // "EngineLoop", 2 s loop
    static AudioClipPtr engineStart();     // "EngineStart": starter, catch, settle to idle
    static AudioClipPtr engineRev();       // "EngineRev": a blip of the throttle with crackles on the overrun
    static AudioClipPtr engineRevShort();  // "EngineRevShort"
    static AudioClipPtr downShift();       // "DownShift": a rev-matching blip and a blast of pops
    static AudioClipPtr downShiftLong();   // "DownShiftLong": two gears down, crackling
    static AudioClipPtr exhaustPop(int variant);  // "ExhaustPop1".."ExhaustPop3"
    static AudioClipPtr tyreSqueal(int variant);  // "TyreSqueal1", "TyreSqueal2"
    static AudioClipPtr handBrake();       // "HandBrake": ratchet and a falling squeal
    static AudioClipPtr turboWhistle();    // "TurboWhistle": spool-up and blow-off
    static AudioClipPtr buttonClick();     // "ButtonClick"
    static AudioClipPtr coin();            // "Coin"
    static AudioClipPtr countdownBeep();   // "CountdownBeep"
    static AudioClipPtr countdownGo();     // "CountdownGo"
    static AudioClipPtr crash();           // "Crash"
    static AudioClipPtr levelCompleted();  // "LevelCompleted": a short fanfare

    /// Every clip above, in that order.
    [[nodiscard]] static std::vector<AudioClipPtr> all();
    /// Adds every clip to the clip library once (later calls do nothing); no recipe runs.
    static void registerAll();
};

}  // namespace cs
