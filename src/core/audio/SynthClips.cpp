// Recipes of the synthesised clips. Times in seconds, frequencies in Hz. Each clip has its own seed,
// so a change to one recipe leaves the others as they were.

#include "core/audio/SynthClips.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/audio/Synth.h"

namespace cs {

namespace {

using namespace synth;
// Every recipe below renders at this rate, and fromRecipe declares its clips with it, so lengths,
// filters and frame counts agree.
constexpr int kRate = SynthClips::kSampleRate;
// Peak levels of the car's clips, chosen for the car's mix rather than each clip alone: the idle
// and engine layers, a pop, a squeal, an engine effect and the hand brake can all start in one
// physics step, and together they must stay below full scale (the car audio's tests mix them).
constexpr float kEngineLoopPeak = 0.52f;
// Shared by the revs, down-shifts, pops and hand brake. The other one-shots pass a peak of their
// own to finish().
constexpr float kEffectPeak = 0.6f;

// Lengths, s: each clip's length is known before its recipe runs. A reverb adds its tail.
constexpr double kEngineLoopLength = 2.0;  // long enough that the cylinder pattern never sounds like a loop
constexpr double kEngineStartLength = 1.7;
constexpr double kRevLength = 1.3;
constexpr double kRevShortLength = 0.75;
constexpr double kDownShiftLength = 0.9;
constexpr double kDownShiftLongLength = 2.0;
// One entry per variant, and each leaves room for the last spark to ring out. In the third, the
// last bang at 0.15 s plus at most 0.18 s to the final spark plus 0.22 s of bang makes 0.55 s.
constexpr double kExhaustPopLength[SynthClips::kExhaustPops] = {0.45, 0.5, 0.55};
constexpr double kTyreSquealLength[SynthClips::kTyreSqueals] = {1.3, 1.7};
constexpr double kHandBrakeLength = 1.0;
constexpr double kTurboWhistleLength = 1.0;
constexpr double kButtonClickLength = 0.05;
// A tail constant has to be used twice, by the recipe's reverb() call and by the clip's
// fromRecipe() call; otherwise the promised length and the rendered one part ways.
constexpr double kCoinLength = 0.6, kCoinTail = 0.2;
constexpr double kCountdownBeepLength = 0.3;
constexpr double kCountdownGoLength = 0.85, kCountdownGoTail = 0.2;
constexpr double kCrashLength = 1.2;
constexpr double kLevelCompletedLength = 1.9, kLevelCompletedTail = 0.4;

// A loop only loses its mean (it must stay periodic); a one-shot is high-passed instead, then faded
// at both ends so that starting or stopping it never clicks.
std::vector<float> finish(std::vector<float> s, float peak, bool loop = false) {
    if (loop) {
        removeDc(s);
    } else {
        // The order matters: the filter may leave a nonzero edge, so the fade follows it, and both
        // change the peak, so normalize comes last. Scaling keeps the zeros at the ends.
        filter(s, Biquad::highPass(25, 0.7, kRate));
        fadeEdges(s, 0.0005, 0.01, kRate);
    }
    normalize(s, peak);
    return s;
}

// 0 → 1 with zero slope at both ends, for t in 0..1.
double smoothStep(double t) {
    // Clamping lets callers pass a time before or after the ramp and get 0 or 1, which many
    // envelopes here rely on. In between, 0.25 gives about 0.16 and 0.5 gives 0.5.
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

double sampleTime(size_t i) { return static_cast<double>(i) / kRate; }

// The exponential release never quite reaches zero, so the recipes follow this with fadeEdges. An
// attack of zero or less starts at full level.
void applyEnvelope(std::vector<float>& s, double attack, double releaseStart, double releaseTime) {
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = sampleTime(i);
        double e = attack > 0 ? smoothStep(t / attack) : 1.0;
        if (t > releaseStart) e *= std::exp(-(t - releaseStart) / releaseTime);
        s[i] *= static_cast<float>(e);
    }
}

std::vector<float> makeEngineLoop() {
    constexpr double kLoop = kEngineLoopLength;
    constexpr double kFiring = 50.0;    // Hz at pitch 1
    // 2 s at 50 Hz make 100 pulses, a multiple of four, so the cylinder pattern runs on unbroken
    // where the loop restarts.
    constexpr int kPulses = static_cast<int>(kLoop * kFiring);
    // Whole samples between firings. kRate has to be a multiple of 50 for 100 periods to fill the
    // loop exactly; otherwise the gap at the seam would be slightly longer than the rest.
    const long period = static_cast<long>(kRate / kFiring);
    std::vector<float> s = silence(kLoop, kRate);
    Rng rng(0xE1);
    std::vector<std::vector<float>> pulses;
    for (int i = 0; i < 8; ++i) pulses.push_back(firingPulse(rng, kRate, 1.0f));
    const float cylinder[4] = {1.0f, 0.86f, 0.95f, 0.8f};
    for (int k = 0; k < kPulses; ++k) {
        // Up to 1.5% of a period either way, 0.3 ms here. For the first pulse the position can be
        // negative, which the wrapping mix turns into the end of the loop.
        const long jitter = static_cast<long>(0.015 * period * rng.bipolar());
        const float amp = cylinder[k % 4] * (1.0f + 0.05f * rng.bipolar());
        // Pulses near the end ring on into the start: the loop is built round, so it has no seam.
        mixIn(s, pulses[static_cast<size_t>(k % 8)], k * period + jitter, amp, true);
    }
    // Intake roar: noise shaped into a band and breathing with the firing rhythm, made periodic by
    // filtering it as a loop.
    std::vector<float> roar(s.size());
    for (float& v : roar) v = rng.bipolar();
    // The warm-up pass leaves the filter holding the end of the noise as it begins, so the
    // filtered roar joins up at the seam. A plain filter() would start from silence there.
    filterLoop(roar, Biquad::bandPass(700, 0.8, kRate));
    for (size_t i = 0; i < s.size(); ++i) {
        // Squaring a 25 Hz sine gives a 50 Hz swell, one per firing, moving between 0.55 and 1.
        // Fifty whole cycles fit into the 2 s, so this too repeats without a jump.
        const double breath = 0.55 + 0.45 * std::pow(std::sin(kTau * 0.5 * kFiring * sampleTime(i)), 2.0);
        s[i] += static_cast<float>(0.22 * breath) * roar[i];
    }
    // Saturation looks at one sample at a time, so it cannot disturb the seam. It adds overtones,
    // which is why the low-passes come after it.
    saturate(s, 1.2f);
    filterLoop(s, Biquad::highPass(60, 0.7, kRate));  // below what a phone plays: only headroom
    filterLoop(s, Biquad::lowPass(5500, 0.7, kRate));
    // The second pass doubles the steepness above 5500 Hz. That leaves little up there to fold
    // back when the loop is played at a higher pitch.
    filterLoop(s, Biquad::lowPass(5500, 0.7, kRate));
    // The loop flag matters: the fades of a one-shot would put a dip into every repeat.
    return finish(std::move(s), kEngineLoopPeak, true);
}

std::vector<float> makeEngineStart() {
    constexpr double kLength = kEngineStartLength;
    std::vector<float> s = silence(kLength, kRate);
    Rng rng(0xE2);
    // The last two pieces meet at 120 Hz at 0.8 s, so the flare turns into the settling without a
    // jump. The step from 7 to 20 Hz at 0.55 s is the moment of catching.
    auto hz = [](double t) {
        if (t < 0.55) return 7.0;                                  // the starter turning it over
        if (t < 0.8) return 20.0 + 100.0 * smoothStep((t - 0.55) / 0.25);  // it catches and flares
        return 44.0 + 76.0 * std::exp(-(t - 0.8) / 0.18);          // settles to idle
    };
    // Full level is reached at 0.65 s, ahead of the peak in firing rate at 0.8 s, and the final
    // piece starts from that same level of 1.
    auto loud = [](double t) {
        if (t < 0.55) return 0.45;
        if (t < 0.8) return 0.5 + 0.5 * smoothStep((t - 0.55) / 0.1);
        return 0.55 + 0.45 * std::exp(-(t - 0.8) / 0.25);
    };
    firingTrain(s, kRate, kLength, hz, loud, rng, 0.6f, 1.0f);
    // The starter motor's whine under the first cranks.
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = sampleTime(i);
        // Nothing is cut off here: the envelope below has already reached zero, since (0.62 − 0.5)
        // / 0.12 = 1.
        if (t > 0.62) break;
        const double env = smoothStep(t / 0.03) * (1.0 - smoothStep((t - 0.5) / 0.12));
        // The absolute value of a 3.5 Hz sine peaks seven times a second, so the whine sags at the
        // same rate as the 7 Hz cranking, down to half.
        const double crank = 1.0 - 0.5 * std::fabs(std::sin(kTau * 0.5 * 7.0 * t));
        s[i] += static_cast<float>(0.09 * env * crank * (std::sin(kTau * 380 * t) + 0.4 * std::sin(kTau * 760 * t)));
    }
    filter(s, Biquad::lowPass(6000, 0.7, kRate));
    fadeEdges(s, 0.005, 0.3, kRate);
    return finish(std::move(s), 0.7f);
}

// A rev: firing rises from `low` to `high` Hz over `rise`, holds, then falls back; crackles on the overrun.
std::vector<float> makeRev(std::uint64_t seed, double length, double low, double high, double rise, double hold, double fall,
                           int crackles) {
    std::vector<float> s = silence(length, kRate);
    Rng rng(seed);
    // Rise, hold and fall meet at `high`, so the rate never jumps. The fall approaches `low`
    // without quite reaching it: 55 to 165 Hz with a fall of 0.22 is at about 57 Hz when the 1.3 s
    // clip ends.
    auto hz = [=](double t) {
        if (t < rise) return low + (high - low) * smoothStep(t / rise);
        if (t < rise + hold) return high;
        return low + (high - low) * std::exp(-(t - rise - hold) / fall);
    };
    auto loud = [=](double t) {
        if (t < rise + hold) return 0.6 + 0.4 * smoothStep(t / rise);
        // Loudness falls in 0.6 of the time the pitch takes, so the engine goes quiet while its
        // revs are still coming down.
        return 0.45 + 0.55 * std::exp(-(t - rise - hold) / (fall * 0.6));  // throttle off: quieter
    };
    firingTrain(s, kRate, length, hz, loud, rng, 0.5f, 1.1f);
    for (int i = 0; i < crackles; ++i) {
        // Crackles start no sooner than 0.08 s after the hold and no later than 0.27 s before the
        // end, so a 0.22 s bang always fits. For the 1.3 s rev that is 0.53 to 1.03 s. The length
        // must exceed rise + hold + 0.35.
        const double at = rise + hold + 0.08 + rng.range(0.0f, static_cast<float>(length - rise - hold - 0.35));
        mixIn(s, exhaustBang(rng, kRate, rng.range(0.35f, 0.6f)), static_cast<long>(at * kRate), rng.range(0.25f, 0.45f));
    }
    filter(s, Biquad::lowPass(7000, 0.7, kRate));
    fadeEdges(s, 0.004, 0.25, kRate);
    return finish(std::move(s), kEffectPeak);
}

std::vector<float> makeDownShift(std::uint64_t seed, double length, int blips, int pops) {
    std::vector<float> s = silence(length, kRate);
    Rng rng(seed);
    const double gap = 0.55;
    auto hz = [=](double t) {
        double f = 75.0;
        for (int b = 0; b < blips; ++b) {
            const double t0 = b * gap;
            // A later blip replaces the earlier one rather than adding to it, and sits 20 Hz
            // higher. The first climbs from 80 to 160 Hz in 0.1 s and starts to fall at 0.12 s;
            // the second runs from 100 to 180. The 75 Hz above remains only when there are no
            // blips.
            if (t >= t0) f = 80.0 + 80.0 * smoothStep((t - t0) / 0.1) * std::exp(-std::max(0.0, t - t0 - 0.12) / 0.18) + 20.0 * b;
        }
        return f;
    };
    // Loudness surges every 0.55 s for the whole clip, also after the last blip: the 2 s version
    // has two blips but surges at 0, 0.55, 1.1 and 1.65 s.
    auto loud = [=](double t) { return 0.5 + 0.5 * std::exp(-std::fmod(t, gap) / 0.25); };
    firingTrain(s, kRate, length, hz, loud, rng, 0.7f, 1.2f);
    for (int i = 0; i < pops; ++i) {
        // Pops are spread evenly from 0.18 s to 0.32 s before the end, each shifted by up to 0.03
        // s. Three pops in 0.9 s land near 0.18, 0.38 and 0.58. The max() keeps a single pop from
        // dividing by zero.
        const double at = 0.18 + (length - 0.5) * (static_cast<double>(i) / std::max(1, pops - 1)) + 0.03 * rng.bipolar();
        mixIn(s, exhaustBang(rng, kRate, i == 0 ? 1.0f : rng.range(0.5f, 0.85f)), static_cast<long>(at * kRate),
              i == 0 ? 1.1f : rng.range(0.5f, 0.8f));
    }
    filter(s, Biquad::lowPass(7000, 0.7, kRate));
    fadeEdges(s, 0.004, 0.2, kRate);
    return finish(std::move(s), kEffectPeak);
}

std::vector<float> makeExhaustPop(int variant) {
    struct Shape {
        std::vector<double> at;
        std::vector<float> size;
    };
    // Each time in `at` pairs with the `size` at the same index, so both lists need equal lengths.
    // The size serves twice, as the bang's decay scale and as its gain in the mix.
    const Shape shapes[SynthClips::kExhaustPops] = {
        {{0.0}, {1.0f}},
        {{0.0, 0.085}, {1.0f, 0.75f}},
        {{0.0, 0.06, 0.15}, {0.8f, 1.0f, 0.55f}},
    };
    const int v = std::clamp(variant, 0, SynthClips::kExhaustPops - 1);
    const Shape& sh = shapes[v];
    std::vector<float> s = silence(kExhaustPopLength[v], kRate);
    Rng rng(0xB0 + static_cast<std::uint64_t>(variant));
    for (size_t i = 0; i < sh.at.size(); ++i) mixIn(s, exhaustBang(rng, kRate, sh.size[i]), static_cast<long>(sh.at[i] * kRate), sh.size[i]);
    // A few sparks of crackle after the bangs.
    for (int i = 0; i < 3; ++i) {
        // At size 0.15 the thump and body die within a few milliseconds, so what is left is nearly
        // all crack.
        std::vector<float> spark = exhaustBang(rng, kRate, 0.15f);
        // Sparks come 50 ms apart and shift by at most 20 ms, so they keep their order; the first
        // follows the last bang by 40 to 80 ms.
        mixIn(s, spark, static_cast<long>((sh.at.back() + 0.06 + 0.05 * i + 0.02 * rng.bipolar()) * kRate), 0.18f);
    }
    filter(s, Biquad::lowPass(8000, 0.7, kRate));
    // The fade-in is kept to 0.5 ms so that it does not blunt the first bang, which sits right at
    // the start.
    fadeEdges(s, 0.0005, 0.12, kRate);
    return finish(std::move(s), kEffectPeak);
}

std::vector<float> makeTyreSqueal(int variant) {
    Rng rng(0x5C + static_cast<std::uint64_t>(variant));
    const bool second = variant == 1;
    const double length = kTyreSquealLength[second ? 1 : 0];
    // The two variants move in opposite directions: one climbs from 640 to 665 Hz in 0.6 s, the
    // other sinks from 560 to 520 over its whole 1.7 s. Any variant other than 1 takes the first
    // shape.
    auto hz = [second](double t) { return second ? 560.0 - 40.0 * smoothStep(t / 1.7) : 640.0 + 25.0 * smoothStep(t / 0.6); };
    std::vector<float> s = squeal(rng, kRate, length, hz, second ? 0.3f : 0.22f, second ? 0.5f : 0.35f, 0x5C1 + static_cast<std::uint64_t>(variant));
    // The release begins 0.35 s before the end and has fallen to about 3% when the clip is over;
    // the 0.03 s fade below takes the rest to zero.
    applyEnvelope(s, 0.07, length - 0.35, 0.1);
    filter(s, Biquad::lowPass(7000, 0.7, kRate));
    fadeEdges(s, 0.002, 0.03, kRate);
    return finish(std::move(s), 0.8f);
}

std::vector<float> makeHandBrake() {
    constexpr double kLength = kHandBrakeLength;
    Rng rng(0x4B);
    // Starts at 900 Hz and sinks towards 600. squeal() centres its hiss on twice the starting
    // value, so that band stays at 1800 Hz while the tone drops.
    auto hz = [](double t) { return 600.0 + 300.0 * std::exp(-t / 0.35); };
    std::vector<float> s = squeal(rng, kRate, kLength, hz, 0.42f, 0.3f, 0x4B1);
    // Applied before the clicks are mixed in, because its 20 ms attack would swallow the first
    // one, which starts at time zero.
    applyEnvelope(s, 0.02, 0.55, 0.12);
    // The lever's ratchet: two dry clicks.
    for (double at : {0.0, 0.035}) {
        std::vector<float> click = silence(0.02, kRate);
        addPartials(click, kRate, 0.0, 2600, {1.0, 1.7}, {1.0, 0.5}, {0.0025, 0.0015}, 0.0003);
        mixIn(s, click, static_cast<long>(at * kRate), 0.9f);
    }
    filter(s, Biquad::lowPass(7000, 0.7, kRate));
    fadeEdges(s, 0.001, 0.05, kRate);
    return finish(std::move(s), kEffectPeak);
}

std::vector<float> makeTurboWhistle() {
    constexpr double kLength = kTurboWhistleLength;
    constexpr double kBlowOff = 0.55;
    std::vector<float> s = silence(kLength, kRate);
    Rng rng(0x7B);
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = sampleTime(i);
        // The whistle climbs from 2300 Hz towards 3450 and has reached about 3360 when the valve
        // opens. From there it drops by up to 35% while its level collapses with a time constant
        // of 45 ms.
        double f = 2300.0 * (1.0 + 0.5 * (1.0 - std::exp(-t / 0.22)));
        double a = 0.35 * smoothStep(t / 0.45);
        if (t > kBlowOff) {
            f *= 1.0 - 0.35 * (1.0 - std::exp(-(t - kBlowOff) / 0.08));
            a *= std::exp(-(t - kBlowOff) / 0.045);
        }
        phase += kTau * f / kRate;
        s[i] = static_cast<float>(a * (std::sin(phase) + 0.15 * std::sin(2 * phase)));
    }
    // Blow-off valve: a burst of air that flutters as the pressure goes.
    Biquad air = Biquad::highPass(1400, 0.7, kRate);
    Biquad soft = Biquad::lowPass(7000, 0.7, kRate);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = sampleTime(i) - kBlowOff;
        // The filters run from the first sample although their output is only used after the
        // blow-off. They are settled by then, so the burst opens on steady noise instead of a
        // filter starting up.
        const float n = soft.process(air.process(rng.bipolar()));
        if (t < 0) continue;
        const double env = smoothStep(t / 0.006) * std::exp(-t / 0.13);
        // Swings the burst between 0.1 and 1 at 26 times a second, so the air never stops entirely
        // between puffs.
        const double flutter = 0.55 + 0.45 * std::sin(kTau * 26.0 * t);
        s[i] += static_cast<float>(0.8 * env * flutter) * n;
    }
    fadeEdges(s, 0.01, 0.1, kRate);
    return finish(std::move(s), 0.75f);
}

std::vector<float> makeButtonClick() {
    std::vector<float> s = silence(kButtonClickLength, kRate);
    // A short body at 1900 and 3705 Hz. Its slowest decay is 6 ms, so it has died away well inside
    // the 50 ms clip, and the noise added below is gone even sooner and gives only the tick.
    addPartials(s, kRate, 0.0, 1900, {1.0, 1.95}, {1.0, 0.4}, {0.006, 0.003}, 0.0004);
    Rng rng(0xC1);
    Biquad hp = Biquad::highPass(3000, 0.7, kRate);
    for (size_t i = 0; i < s.size(); ++i) s[i] += 0.35f * hp.process(rng.bipolar()) * static_cast<float>(std::exp(-sampleTime(i) / 0.0012));
    fadeEdges(s, 0.0003, 0.01, kRate);
    return finish(std::move(s), 0.6f);
}

std::vector<float> makeCoin() {
    std::vector<float> s = silence(kCoinLength, kRate);
    const std::vector<double> ratios = {1.0, 2.0, 3.0, 4.16};
    addPartials(s, kRate, 0.0, 987.77, ratios, {0.8, 0.25, 0.08, 0.04}, {0.05, 0.03, 0.02, 0.015});   // B5
    // The second note enters at 0.08 s, while the first is still ringing, and lasts about four
    // times as long, so the pair ends on the higher pitch.
    addPartials(s, kRate, 0.08, 1318.51, ratios, {1.0, 0.3, 0.1, 0.05}, {0.22, 0.11, 0.07, 0.04});    // E6
    // Lengthens the buffer from 0.6 to 0.8 s. The fade has to come after it, or it would be
    // applied where the dry sound ends and leave the tail cut off.
    reverb(s, kRate, 0.12f, kCoinTail);
    fadeEdges(s, 0.0005, 0.08, kRate);
    return finish(std::move(s), 0.7f);
}

// A clean electronic tone: odd-leaning harmonics, soft attack, exponential release.
std::vector<float> tone(double length, const std::vector<double>& hz, const std::vector<double>& gains, double hold, double release) {
    std::vector<float> s = silence(length, kRate);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = sampleTime(i);
        double env = smoothStep(t / 0.005);
        // Full level until `hold`, then an exponential fall. For the beep, held for 0.16 s with a
        // release of 0.04, about 3% is left at 0.3 s.
        if (t > hold) env *= std::exp(-(t - hold) / release);
        double v = 0;
        // Each entry of hz needs a gain at the same index. The frequencies are constant, so the
        // phase can come straight from t without being summed.
        for (size_t k = 0; k < hz.size(); ++k) {
            const double f = hz[k];
            v += gains[k] * (std::sin(kTau * f * t) + 0.16 * std::sin(kTau * 2 * f * t) + 0.09 * std::sin(kTau * 3 * f * t));
        }
        s[i] = static_cast<float>(env * v);
    }
    // No fade-in is needed because the envelope already starts at zero; the 20 ms at the end
    // remove what the release leaves over.
    fadeEdges(s, 0.0, 0.02, kRate);
    return s;
}

std::vector<float> makeCountdownBeep() { return finish(tone(kCountdownBeepLength, {880.0}, {1.0}, 0.16, 0.04), 0.7f); }

std::vector<float> makeCountdownGo() {
    // An octave above the beeps, with a fifth on top: brighter and longer, so it reads as "go".
    std::vector<float> s = tone(kCountdownGoLength, {1760.0, 2637.0}, {1.0, 0.35}, 0.45, 0.12);
    reverb(s, kRate, 0.1f, kCountdownGoTail);
    return finish(std::move(s), 0.75f);
}

std::vector<float> makeCrash() {
    constexpr double kLength = kCrashLength;
    std::vector<float> s = silence(kLength, kRate);
    Rng rng(0xC7);
    // The impact: a heavy thump and a burst of dark noise.
    Biquad dark = Biquad::lowPass(1800, 0.7, kRate);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = sampleTime(i);
        const double attack = std::min(1.0, t / 0.001);
        s[i] += static_cast<float>(attack * (0.9 * std::exp(-t / 0.12) * std::sin(kTau * 55 * t) +
                                             1.2 * dark.process(rng.bipolar()) * std::exp(-t / 0.07)));
    }
    // Bent metal: inharmonic partials that ring on.
    std::vector<float> metal = silence(kLength, kRate);
    // With a base of 1 Hz the ratios are the frequencies themselves. They follow no harmonic
    // series, which is what makes the ring sound like metal rather than a note. The higher ones
    // fade first.
    addPartials(metal, kRate, 0.004, 1.0, {437, 1123, 1781, 2389, 3517}, {0.35, 0.3, 0.22, 0.15, 0.08},
                {0.35, 0.25, 0.2, 0.15, 0.1}, 0.001);
    mixIn(s, metal, 0, 1.0f);
    // Debris: small bits landing afterwards.
    Biquad bright = Biquad::highPass(2500, 0.7, kRate);
    // The bits share one filter, whose history carries over from each to the next. The latest
    // starts at 0.75 s and lasts 0.02, so all of them finish before the closing fade begins at
    // 0.95 s.
    for (int k = 0; k < 9; ++k) {
        std::vector<float> bit = silence(0.02, kRate);
        for (size_t i = 0; i < bit.size(); ++i) bit[i] = bright.process(rng.bipolar()) * static_cast<float>(std::exp(-sampleTime(i) / 0.003));
        mixIn(s, bit, static_cast<long>(rng.range(0.12f, 0.75f) * kRate), rng.range(0.1f, 0.3f));
    }
    fadeEdges(s, 0.0003, 0.25, kRate);
    return finish(std::move(s), 0.9f);
}

// A brass-like note: harmonics that bloom in one after another, with vibrato once it is held.
void addBrassNote(std::vector<float>& s, double start, double length, double hz, double gain) {
    constexpr int kHarmonics = 8;
    const auto first = static_cast<size_t>(start * kRate);
    const auto count = static_cast<size_t>(length * kRate);
    // Slot 0 stays unused so that the index is the number of the harmonic.
    double level[kHarmonics + 1] = {};
    double bloom[kHarmonics + 1] = {};  // e^(−t/(8 ms·k)), kept by multiplication
    double bloomStep[kHarmonics + 1] = {};
    for (int k = 1; k <= kHarmonics; ++k) {
        // Harmonics above 0.4 of the sample rate are silenced to avoid false tones. The rest
        // weaken with their number: the second has about 0.45 of the first.
        level[k] = hz * k > kRate * 0.4 ? 0.0 : std::pow(static_cast<double>(k), -1.15);
        bloom[k] = 1.0;
        // Harmonic k fades in with a time constant of 8 ms times k, from 8 ms for the first to 64
        // for the eighth, so the note starts dull and brightens.
        bloomStep[k] = std::exp(-1.0 / (0.008 * k * kRate));
    }
    double phase = 0;
    // The second condition cuts a note that would run past the buffer, which is not extended.
    for (size_t i = 0; i < count && first + i < s.size(); ++i) {
        const double t = sampleTime(i);
        // smoothStep's clamp holds the vibrato at zero for the first 0.2 s and at full depth,
        // 0.4%, from 0.4 s. A 0.3 s note therefore only ever gets up to half of it.
        const double vibrato = 1.0 + 0.004 * smoothStep((t - 0.2) / 0.2) * std::sin(kTau * 5.5 * t);
        phase += kTau * hz * vibrato / kRate;
        // sin(kφ) by the recurrence sin((k+1)φ) = 2cosφ·sin(kφ) − sin((k−1)φ).
        const double c = 2.0 * std::cos(phase);
        // The recurrence starts from sin(0) = 0 and sin(φ), so the loop below needs no further
        // sine calls.
        double prev = 0, cur = std::sin(phase), v = 0;
        for (int k = 1; k <= kHarmonics; ++k) {
            // Uses the bloom before shrinking it, so at the first sample it is still 1 and every
            // harmonic contributes nothing.
            v += (1.0 - bloom[k]) * level[k] * cur;
            bloom[k] *= bloomStep[k];
            const double next = c * cur - prev;
            prev = cur;
            cur = next;
        }
        double env = smoothStep(t / 0.02) * (0.75 + 0.25 * std::exp(-t / 0.08));
        // The release takes the last 0.25 s and reaches zero at the note's end. For the 0.3 s
        // notes it starts after only 0.05 s, so they are short swells without a held part.
        if (t > length - 0.25) env *= smoothStep((length - t) / 0.25);
        s[first + i] += static_cast<float>(gain * env * v);
    }
}

std::vector<float> makeLevelCompleted() {
    std::vector<float> s = silence(kLevelCompletedLength, kRate);
    // C5 E5 G5, then C6 held: a rising major arpeggio.
    addBrassNote(s, 0.00, 0.30, 523.25, 0.7);
    // Notes start 0.12 s apart but last 0.3 s, so each overlaps the ones after it and the run
    // sounds joined.
    addBrassNote(s, 0.12, 0.30, 659.25, 0.7);
    addBrassNote(s, 0.24, 0.30, 783.99, 0.7);
    // Ends at 0.36 + 1.45 = 1.81 s, inside the 1.9 s buffer, so the release completes before the
    // reverb's tail begins.
    addBrassNote(s, 0.36, 1.45, 1046.50, 0.9);
    // A soft chord underneath the held note.
    addBrassNote(s, 0.36, 1.45, 523.25, 0.25);
    addBrassNote(s, 0.36, 1.45, 659.25, 0.2);
    addBrassNote(s, 0.36, 1.45, 783.99, 0.2);
    filter(s, Biquad::lowPass(8000, 0.7, kRate));
    reverb(s, kRate, 0.18f, kLevelCompletedTail);
    fadeEdges(s, 0.001, 0.3, kRate);
    return finish(std::move(s), 0.8f);
}

// A mono clip of `length` (and a reverb's `tail`) whose recipe runs when its samples are first read.
AudioClipPtr fromRecipe(std::string name, double length, double tail, AudioClip::Recipe recipe) {
    // The length has to be promised before anything is rendered. It matches because silence() and
    // reverb() size their buffers with these same two functions, so a recipe must not change its
    // length in any other way.
    const auto frames = static_cast<int>(sampleCount(length, kRate) + reverbTail(tail, kRate));
    return AudioClip::fromRecipe(std::move(name), 1, kRate, frames, std::move(recipe));
}

// The numbered variants "<name>1".."<name>N" of one recipe, variant i lasting lengths[i].
template <size_t N>
std::vector<AudioClipPtr> variants(const std::string& name, const double (&lengths)[N], std::vector<float> (*make)(int)) {
    std::vector<AudioClipPtr> v;
    for (size_t i = 0; i < N; ++i) {
        // Copied into a local that the lambda captures by value, since the recipe runs after this
        // loop has ended. Names count from 1 and variants from 0: "ExhaustPop1" is variant 0. The
        // array's size sets the number of clips.
        const int variant = static_cast<int>(i);
        v.push_back(fromRecipe(name + std::to_string(i + 1), lengths[i], 0, [make, variant] { return make(variant); }));
    }
    return v;
}

}  // namespace

AudioClipPtr SynthClips::engineLoop() {
    // The function-local static is set up on the first call, and later calls return the same
    // pointer, so all users share one clip. The other accessors below work the same way.
    static const AudioClipPtr clip = fromRecipe("EngineLoop", kEngineLoopLength, 0, makeEngineLoop);
    return clip;
}
AudioClipPtr SynthClips::engineStart() {
    static const AudioClipPtr clip = fromRecipe("EngineStart", kEngineStartLength, 0, makeEngineStart);
    return clip;
}
AudioClipPtr SynthClips::engineRev() {
    // Four crackles on a climb from 55 to 165 Hz. The length goes to both fromRecipe and makeRev;
    // the two must stay equal.
    static const AudioClipPtr clip =
        fromRecipe("EngineRev", kRevLength, 0, [] { return makeRev(0xE3, kRevLength, 55, 165, 0.3, 0.15, 0.22, 4); });
    return clip;
}
AudioClipPtr SynthClips::engineRevShort() {
    static const AudioClipPtr clip =
        fromRecipe("EngineRevShort", kRevShortLength, 0, [] { return makeRev(0xE4, kRevShortLength, 50, 130, 0.15, 0.05, 0.15, 1); });
    return clip;
}
AudioClipPtr SynthClips::downShift() {
    static const AudioClipPtr clip = fromRecipe("DownShift", kDownShiftLength, 0, [] { return makeDownShift(0xD1, kDownShiftLength, 1, 3); });
    return clip;
}
AudioClipPtr SynthClips::downShiftLong() {
    static const AudioClipPtr clip =
        fromRecipe("DownShiftLong", kDownShiftLongLength, 0, [] { return makeDownShift(0xD2, kDownShiftLongLength, 2, 6); });
    return clip;
}
AudioClipPtr SynthClips::exhaustPop(int variant) {
    // The first call creates the whole set of variants, whichever one was asked for.
    static const std::vector<AudioClipPtr> clips = variants("ExhaustPop", kExhaustPopLength, makeExhaustPop);
    // An index out of range gives the nearest variant instead of failing: with three pops, 7
    // returns the last and −1 the first.
    return clips[static_cast<size_t>(std::clamp(variant, 0, kExhaustPops - 1))];
}
AudioClipPtr SynthClips::tyreSqueal(int variant) {
    static const std::vector<AudioClipPtr> clips = variants("TyreSqueal", kTyreSquealLength, makeTyreSqueal);
    return clips[static_cast<size_t>(std::clamp(variant, 0, kTyreSqueals - 1))];
}
AudioClipPtr SynthClips::handBrake() {
    static const AudioClipPtr clip = fromRecipe("HandBrake", kHandBrakeLength, 0, makeHandBrake);
    return clip;
}
AudioClipPtr SynthClips::turboWhistle() {
    static const AudioClipPtr clip = fromRecipe("TurboWhistle", kTurboWhistleLength, 0, makeTurboWhistle);
    return clip;
}
AudioClipPtr SynthClips::buttonClick() {
    static const AudioClipPtr clip = fromRecipe("ButtonClick", kButtonClickLength, 0, makeButtonClick);
    return clip;
}
AudioClipPtr SynthClips::coin() {
    static const AudioClipPtr clip = fromRecipe("Coin", kCoinLength, kCoinTail, makeCoin);
    return clip;
}
AudioClipPtr SynthClips::countdownBeep() {
    static const AudioClipPtr clip = fromRecipe("CountdownBeep", kCountdownBeepLength, 0, makeCountdownBeep);
    return clip;
}
AudioClipPtr SynthClips::countdownGo() {
    static const AudioClipPtr clip = fromRecipe("CountdownGo", kCountdownGoLength, kCountdownGoTail, makeCountdownGo);
    return clip;
}
AudioClipPtr SynthClips::crash() {
    static const AudioClipPtr clip = fromRecipe("Crash", kCrashLength, 0, makeCrash);
    return clip;
}
AudioClipPtr SynthClips::levelCompleted() {
    static const AudioClipPtr clip = fromRecipe("LevelCompleted", kLevelCompletedLength, kLevelCompletedTail, makeLevelCompleted);
    return clip;
}

// registerAll() takes its clips from here, so a new accessor has to be added to this list to be
// registered. Listing the clips creates them but does not render their samples.
std::vector<AudioClipPtr> SynthClips::all() {
    std::vector<AudioClipPtr> v = {engineLoop(), engineStart(), engineRev(), engineRevShort(), downShift(), downShiftLong()};
    for (int i = 0; i < kExhaustPops; ++i) v.push_back(exhaustPop(i));
    for (int i = 0; i < kTyreSqueals; ++i) v.push_back(tyreSqueal(i));
    for (const AudioClipPtr& c : {handBrake(), turboWhistle(), buttonClick(), coin(), countdownBeep(), countdownGo(), crash(), levelCompleted()})
        v.push_back(c);
    return v;
}

void SynthClips::registerAll() {
    static bool done = false;
    if (done) return;
    // Later calls return early, so each clip is added to the library once.
    done = true;
    for (const AudioClipPtr& c : all()) AudioClipLibrary::add(c);
}

}  // namespace cs
