#pragma once
// Private to the audio layer: the small DSP kit the synthesised clips are built from. Mono float
// buffers at one sample rate; everything deterministic (own random generator, so building the clips
// never disturbs the game's seeded random numbers).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace cs::synth {

constexpr double kTau = 6.283185307179586;

class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    /// Uniform in −1..1.
    float bipolar();
    /// Uniform in lo..hi.
    float range(float lo, float hi) { return lo + (hi - lo) * 0.5f * (bipolar() + 1.0f); }

private:
    std::uint64_t state_;
};

/// RBJ biquad (low-pass, high-pass or band-pass), direct form I.
class Biquad {
public:
    static Biquad lowPass(double cutoff, double q, double rate);
    static Biquad highPass(double cutoff, double q, double rate);
    static Biquad bandPass(double centre, double q, double rate);
    static Biquad fromCoefficients(double b0, double b1, double b2, double a0, double a1, double a2);
    float process(float x);
    void reset() { x1_ = x2_ = y1_ = y2_ = 0; }

private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

/// Slowly wandering random value in about −1..1 (smoothed noise); `rate` Hz sets how fast.
class Wander {
public:
    Wander(std::uint64_t seed, double rate, double sampleRate);
    float next();

private:
    Rng rng_;
    Biquad smooth_;
    double gain_ = 1.0;
};

/// Samples in `seconds` (at least one): the length of silence(seconds, rate).
[[nodiscard]] size_t sampleCount(double seconds, int rate);
/// Samples reverb(…, seconds) adds to a buffer.
[[nodiscard]] size_t reverbTail(double seconds, int rate);
/// A buffer of `seconds` of silence.
[[nodiscard]] std::vector<float> silence(double seconds, int rate);
/// Scales so that the largest magnitude is `peak`.
void normalize(std::vector<float>& s, float peak);
/// Raised-cosine fades at both ends (seconds).
void fadeEdges(std::vector<float>& s, double fadeIn, double fadeOut, int rate);
/// Runs a filter over a loop as if it repeated forever (a warm-up pass first), so the loop stays seamless.
void filterLoop(std::vector<float>& s, Biquad filter);
void filter(std::vector<float>& s, Biquad filter);
/// Subtracts the mean.
void removeDc(std::vector<float>& s);
/// A gentle saturation that keeps peaks round (tanh, unity gain for small signals).
void saturate(std::vector<float>& s, float drive);
/// Adds `add` into `into` starting at sample `at` (wrapping around the end when `wrap`).
void mixIn(std::vector<float>& into, const std::vector<float>& add, long at, float gain, bool wrap = false);

/// One combustion pulse of the engine: a few decaying resonances of the exhaust and body plus a
/// burst of filtered noise. Its spectrum sits below 3 kHz so that the loop survives being pitched
/// up threefold without aliasing.
[[nodiscard]] std::vector<float> firingPulse(Rng& rng, int rate, float brightness);

/// A train of firing pulses whose rate (Hz) and loudness follow functions of time, over `seconds`.
/// `unevenness` makes cylinders differ (0 perfectly even); the pulses are added into `out`.
void firingTrain(std::vector<float>& out, int rate, double seconds, const std::function<double(double)>& firingHz,
                 const std::function<double(double)>& loudness, Rng& rng, float unevenness, float brightness);

/// An exhaust pop: a sharp low thump with a crack of noise on top.
[[nodiscard]] std::vector<float> exhaustBang(Rng& rng, int rate, float size);

/// A squealing tone: harmonics of a wandering frequency plus a band of rubbery noise.
/// `hz(t)` is the centre frequency, `flutter` how much loudness chatters.
[[nodiscard]] std::vector<float> squeal(Rng& rng, int rate, double seconds, const std::function<double(double)>& hz,
                                        float noisiness, float flutter, std::uint64_t seed);

/// A sum of decaying partials (bell, chime): frequencies relative to `hz`, amplitudes, decay times (s).
void addPartials(std::vector<float>& out, int rate, double start, double hz, const std::vector<double>& ratios,
                 const std::vector<double>& amplitudes, const std::vector<double>& decays, double attack = 0.002);

/// A small room (Schroeder: four combs, two all-passes) mixed in at `wet`; `seconds` of tail are added.
void reverb(std::vector<float>& s, int rate, float wet, double seconds);

}  // namespace cs::synth
