/*
 * Builds sounds by writing into or reshaping a caller's sample vector, with no state kept between
 * calls outside the objects passed in. Noise comes from an Rng handed in by reference, so the
 * order of calls on one Rng is part of the sound: an extra draw changes whatever is made after it.
 * Biquad holds both coefficients and history, which is why the buffer functions take it by value
 * and leave the caller's copy unused. Longer sounds are layered from short ones: firingPulse feeds
 * firingTrain, and mixIn places each piece at a sample offset. Levels are not limited on the way,
 * so callers normalize at the end.
 */
#include "core/audio/Synth.h"

#include <algorithm>
#include <cmath>

namespace cs::synth {

// The shifts and the multiply work on different things: the shifts advance the stored state, while
// the multiply only scrambles the returned value. A zero state would stay zero forever, which is
// why the constructor replaces a zero seed.
float Rng::bipolar() {
    // xorshift64*
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    const std::uint64_t r = state_ * 0x2545F4914F6CDD1Dull;
    // The top 53 bits fit a double exactly. Dividing by 2^52 gives 0 up to just under 2, and
    // subtracting 1 centres it. Rounding to float can still land on exactly 1.0.
    return static_cast<float>(static_cast<double>(r >> 11) / 4503599627370496.0 - 1.0);
}

// Dividing everything by a0 here lets process() leave it out of the sum for each sample. a0 must
// not be zero; the three designs below pass 1 + alpha, which stays above 1 for a positive q.
Biquad Biquad::fromCoefficients(double b0, double b1, double b2, double a0, double a1, double a2) {
    Biquad f;
    f.b0_ = b0 / a0;
    f.b1_ = b1 / a0;
    f.b2_ = b2 / a0;
    f.a1_ = a1 / a0;
    f.a2_ = a2 / a0;
    return f;
}

Biquad Biquad::lowPass(double cutoff, double q, double rate) {
    // Holding the cutoff to 0.45 of the rate keeps w below π, where sin(w) and so alpha stay
    // positive and the filter stable. At a rate of 8000, a cutoff of 5000 becomes 3600.
    const double w = kTau * std::min(cutoff, rate * 0.45) / rate;
    const double alpha = std::sin(w) / (2 * q);
    const double c = std::cos(w);
    return fromCoefficients((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::highPass(double cutoff, double q, double rate) {
    const double w = kTau * std::min(cutoff, rate * 0.45) / rate;
    const double alpha = std::sin(w) / (2 * q);
    const double c = std::cos(w);
    // The three feed-forward terms sum to zero, so a constant input dies away completely, while
    // the highest frequencies pass at unity gain.
    return fromCoefficients((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::bandPass(double centre, double q, double rate) {
    // Constant 0 dB peak gain.
    const double w = kTau * std::min(centre, rate * 0.45) / rate;
    const double alpha = std::sin(w) / (2 * q);
    const double c = std::cos(w);
    return fromCoefficients(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

float Biquad::process(float x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    // The older sample must be moved before the newer one overwrites it. The history of y stays in
    // double, so rounding to float for the caller never feeds back into the filter.
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return static_cast<float>(y);
}

Wander::Wander(std::uint64_t seed, double rate, double sampleRate)
    : rng_(seed), smooth_(Biquad::lowPass(rate, 0.5, sampleRate)) {
    // Heavily smoothed noise is quiet; measure its level over a couple of its periods to scale it
    // to an RMS of 0.5 (so it swings about ±1).
    const int n = static_cast<int>(sampleRate * std::max(2.0, 4.0 / std::max(rate, 0.1)));
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        // The first half only lets the filter settle and is left out of the sum. The run covers at
        // least 2 s: a rate of 2.5 Hz gives 4 / 2.5 = 1.6, raised to 2, while 0.5 Hz gives 8 s.
        // Generator and filter are not reset, so next() carries on from a settled state.
        const double v = smooth_.process(rng_.bipolar());
        if (i >= n / 2) sum += v * v;
    }
    const double rms = std::sqrt(sum / (n - n / 2));
    gain_ = rms > 0 ? 0.5 / rms : 0.0;
}

// The clamp sits at three times the RMS of 0.5, so rare peaks cannot push a pitch or level far
// outside its intended swing.
float Wander::next() { return std::clamp(static_cast<float>(smooth_.process(rng_.bipolar()) * gain_), -1.5f, 1.5f); }

namespace {

// e^(−t/decay)·sin(2π·hz·t), one sample at a time by rotating a phasor (no sin or exp per sample).
class DampedSine {
public:
    DampedSine(double hz, double decay, int rate) {
        const double w = kTau * hz / rate;
        // The factor per sample that shrinks the phasor to 1/e after `decay` seconds. A decay of
        // zero or less means a steady sine.
        const double r = decay > 0 ? std::exp(-1.0 / (decay * rate)) : 1.0;
        cr_ = r * std::cos(w);
        ci_ = r * std::sin(w);
    }
    double next() {
        // Read before rotating, so the first sample is sin(0) = 0 and a partial starts without a
        // step. The new real part waits in a local because the imaginary part still needs the old
        // one.
        const double out = im_;
        const double re = re_ * cr_ - im_ * ci_;
        im_ = re_ * ci_ + im_ * cr_;
        re_ = re;
        return out;
    }

private:
    double re_ = 1, im_ = 0, cr_ = 1, ci_ = 0;
};

}  // namespace

size_t sampleCount(double seconds, int rate) { return static_cast<size_t>(std::max(1.0, std::round(seconds * rate))); }

// Truncates where sampleCount rounds, and may be 0. reverb() resizes by this same value, so
// lengths computed in advance agree with the buffer.
size_t reverbTail(double seconds, int rate) { return static_cast<size_t>(seconds * rate); }

std::vector<float> silence(double seconds, int rate) { return std::vector<float>(sampleCount(seconds, rate), 0.0f); }

void normalize(std::vector<float>& s, float peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    // A silent or empty buffer has no peak to scale by and is left as it is.
    if (m <= 0) return;
    const float g = peak / m;
    for (float& v : s) v *= g;
}

void fadeEdges(std::vector<float>& s, double fadeIn, double fadeOut, int rate) {
    const auto n = static_cast<long>(s.size());
    // A fade longer than the buffer is cut to its length, and a fade of 0 samples skips its loop,
    // so the division by `in` never sees zero. The gain is 0 at the very first sample and 0.5
    // halfway; the fade-out mirrors this from the last sample.
    const long in = std::min(n, static_cast<long>(fadeIn * rate));
    const long out = std::min(n, static_cast<long>(fadeOut * rate));
    for (long i = 0; i < in; ++i) s[static_cast<size_t>(i)] *= static_cast<float>(0.5 - 0.5 * std::cos(kTau * 0.5 * i / in));
    for (long i = 0; i < out; ++i)
        s[static_cast<size_t>(n - 1 - i)] *= static_cast<float>(0.5 - 0.5 * std::cos(kTau * 0.5 * i / out));
}

void filterLoop(std::vector<float>& s, Biquad f) {
    for (float v : s) (void)f.process(v);  // warm-up: the state at the end is the state at the start
    for (float& v : s) v = f.process(v);
}

void filter(std::vector<float>& s, Biquad f) {
    for (float& v : s) v = f.process(v);
}

void removeDc(std::vector<float>& s) {
    if (s.empty()) return;
    double sum = 0;
    for (float v : s) sum += v;
    const auto mean = static_cast<float>(sum / static_cast<double>(s.size()));
    for (float& v : s) v -= mean;
}

void saturate(std::vector<float>& s, float drive) {
    // Without drive there is nothing to bend, and the division below would fail. Otherwise the
    // output stays within 1 / drive: at 1.2 a sample of 1.0 becomes about 0.69 and none exceeds
    // 0.83.
    if (drive <= 0) return;
    for (float& v : s) v = std::tanh(v * drive) / drive;
}

void mixIn(std::vector<float>& into, const std::vector<float>& add, long at, float gain, bool wrap) {
    const auto n = static_cast<long>(into.size());
    if (n == 0) return;
    for (size_t i = 0; i < add.size(); ++i) {
        long j = at + static_cast<long>(i);
        // In C++ the remainder of a negative number is negative, hence the second step: with n =
        // 100, j = −3 gives −3, then 97. Without wrap, samples falling before the start or past
        // the end are dropped.
        if (wrap) j = ((j % n) + n) % n;
        else if (j < 0 || j >= n) continue;
        into[static_cast<size_t>(j)] += add[i] * gain;
    }
}

std::vector<float> firingPulse(Rng& rng, int rate, float brightness) {
    // Resonances in Hz and their decay times in s: exhaust pipe and body, then the harder
    // overtones that make it sound like an engine rather than a drum.
    struct Mode {
        double hz, decay, amp;
    };
    // Brightness scales the modes from 480 Hz up and the noise, but not the two lowest, so a dull
    // pulse keeps its weight. Each mode is detuned by up to 2% below, which makes successive
    // pulses differ.
    const Mode modes[] = {{95, 0.012, 0.8},
                          {230, 0.008, 0.9},
                          {480, 0.005, 0.8 * brightness},
                          {950, 0.003, 0.45 * brightness},
                          {1900, 0.0016, 0.2 * brightness},
                          {3100, 0.0009, 0.08 * brightness}};
    const double length = 0.075;
    std::vector<float> p = silence(length, rate);
    for (const Mode& m : modes) {
        DampedSine osc(m.hz * (1.0 + 0.02 * rng.bipolar()), m.decay, rate);
        for (float& v : p) v += static_cast<float>(m.amp * osc.next());
    }
    // A short breath of combustion noise, darker than 3 kHz.
    Biquad lp = Biquad::lowPass(2800, 0.7, rate);
    for (size_t i = 0; i < p.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        p[i] += lp.process(rng.bipolar()) * static_cast<float>(0.55 * brightness * std::exp(-t / 0.005));
    }
    // 0.4 ms attack so a pulse never starts with a step.
    const int attack = std::max(1, rate / 2500);
    for (int i = 0; i < attack && i < static_cast<int>(p.size()); ++i) p[static_cast<size_t>(i)] *= static_cast<float>(i) / attack;
    return p;
}

void firingTrain(std::vector<float>& out, int rate, double seconds, const std::function<double(double)>& firingHz,
                 const std::function<double(double)>& loudness, Rng& rng, float unevenness, float brightness) {
    // Four cylinders that are not quite alike: the lope that makes an engine sound alive.
    const float cylinder[4] = {1.0f, 0.84f, 0.95f, 0.79f};
    std::vector<std::vector<float>> pulses;
    // Eight pulses against four cylinder gains: each cylinder alternates between two recordings,
    // so the pattern repeats after eight firings instead of four.
    for (int i = 0; i < 8; ++i) pulses.push_back(firingPulse(rng, rate, brightness));
    double phase = 0;
    int count = 0;
    const long total = static_cast<long>(seconds * rate);
    for (long i = 0; i < total; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Adding up the rate sample by sample lets firingHz change freely without skipped or
        // doubled firings. The first pulse falls one full period in, at 20 ms for a steady 50 Hz,
        // and the remainder kept after each firing stops the average rate from drifting.
        phase += firingHz(t) / rate;
        if (phase < 1.0) continue;
        phase -= 1.0;
        const float uneven = 1.0f + unevenness * (cylinder[count % 4] - 1.0f) + 0.05f * unevenness * rng.bipolar();
        // At most 1.2% of a firing period either way, scaled by unevenness. The floor of 1 Hz
        // keeps the division finite when firingHz is zero or tiny.
        const long jitter = static_cast<long>(unevenness * 0.012 * rate / std::max(firingHz(t), 1.0) * rng.bipolar());
        mixIn(out, pulses[static_cast<size_t>(count % 8)], i + jitter, static_cast<float>(loudness(t)) * uneven);
        ++count;
    }
}

// `size` stretches the decay of the thump and of the body noise, while the crack keeps its 4 ms.
// At 0.5 the thump fades in 14 ms instead of 28, so small bangs are mostly crack. It must be above
// zero.
std::vector<float> exhaustBang(Rng& rng, int rate, float size) {
    std::vector<float> b = silence(0.22, rate);
    Biquad body = Biquad::bandPass(520 + 180 * rng.bipolar(), 0.8, rate);
    Biquad crack = Biquad::highPass(1800, 0.7, rate);
    const double thumpHz = 62 + 10 * rng.bipolar();
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double attack = std::min(1.0, t / 0.0006);
        const float n = rng.bipolar();
        double v = 0.9 * std::exp(-t / (0.028 * size)) * std::sin(kTau * thumpHz * t);
        v += 1.4 * body.process(n) * std::exp(-t / (0.02 * size));
        v += 0.5 * crack.process(n) * std::exp(-t / 0.004);
        b[i] = static_cast<float>(v * attack);
    }
    return b;
}

std::vector<float> squeal(Rng& rng, int rate, double seconds, const std::function<double(double)>& hz, float noisiness,
                          float flutter, std::uint64_t seed) {
    std::vector<float> s = silence(seconds, rate);
    // Both wanderers own their generators, so they use nothing from `rng`, and their different
    // seeds keep pitch and loudness from moving together.
    Wander drift(seed, 2.5, rate);
    Wander chatter(seed * 31 + 7, 14.0, rate);
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double f = hz(t) * (1.0 + 0.03 * drift.next() + 0.006 * std::sin(kTau * 9.0 * t));
        // The frequency changes all the time, so the phase is summed; computing sin(2π·f·t)
        // directly would jump whenever f moved.
        phase += kTau * f / rate;
        const double s1 = std::sin(phase), c1 = std::cos(phase);
        // Double-angle and sum formulas give the second, third and fourth harmonics from one sine
        // and cosine: s2·c1 + c2·s1 is sin(3φ) and 2·s2·c2 is sin(4φ).
        const double s2 = 2 * s1 * c1, c2 = 1 - 2 * s1 * s1;
        const double tone = s1 + 0.45 * s2 + 0.18 * (s2 * c1 + c2 * s1) + 0.07 * (2 * s2 * c2);
        // With flutter 0.5, a chatter of −1 leaves the level at 1 and +1 halves it. The floor of
        // 0.1 below keeps the tone from vanishing or turning over.
        const double level = 1.0 - flutter * 0.5 * (1.0 + chatter.next());
        s[i] = static_cast<float>(tone * std::max(0.1, level));
    }
    // The rubber's hiss: a band of noise around the second harmonic.
    Biquad band = Biquad::bandPass(2.0 * hz(0.0), 2.5, rate);
    Biquad soft = Biquad::lowPass(5000, 0.7, rate);
    for (float& v : s) v += noisiness * 2.2f * band.process(rng.bipolar()) + 0.15f * noisiness * soft.process(rng.bipolar());
    return s;
}

void addPartials(std::vector<float>& out, int rate, double start, double hz, const std::vector<double>& ratios,
                 const std::vector<double>& amplitudes, const std::vector<double>& decays, double attack) {
    const auto first = static_cast<size_t>(std::max(0.0, start * rate));
    // The three lists are read in step, so amplitudes and decays need at least as many entries as
    // ratios. `out` is not extended: what would ring past its end is cut.
    for (size_t k = 0; k < ratios.size(); ++k) {
        const double f = hz * ratios[k];
        // Partials this close to half the sample rate are left out, since above it they would fold
        // back as false lower tones.
        if (f >= rate * 0.45) continue;
        DampedSine osc(f, decays[k], rate);
        // Stop once it has decayed below −80 dB.
        const size_t end = std::min(out.size(), first + static_cast<size_t>(decays[k] * 9.2 * rate) + 1);
        for (size_t i = first; i < end; ++i) {
            const double t = static_cast<double>(i - first) / rate;
            out[i] += static_cast<float>(amplitudes[k] * std::min(1.0, t / attack) * osc.next());
        }
    }
}

void reverb(std::vector<float>& s, int rate, float wet, double seconds) {
    s.resize(s.size() + reverbTail(seconds, rate), 0.0f);
    const double combMs[4] = {29.7, 37.1, 41.1, 43.7};
    // The combs average roughly 40 ms a pass, so the gain per pass is chosen to reach 0.001 after
    // `seconds`. For 0.4 s that is ten passes at about 0.5 each.
    const double feedback = std::pow(0.001, 0.04 / std::max(seconds, 0.05));  // about −60 dB over `seconds`
    std::vector<float> wetOut(s.size(), 0.0f);
    for (double ms : combMs) {
        std::vector<float> line(static_cast<size_t>(ms * rate / 1000.0), 0.0f);
        size_t p = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            // Reading the slot before overwriting it yields the value stored line.size() samples
            // ago. The line therefore has to hold at least one sample, which sets a lower bound on
            // the rate.
            const float y = line[p];
            line[p] = s[i] + static_cast<float>(feedback) * y;
            p = (p + 1) % line.size();
            wetOut[i] += y * 0.25f;
        }
    }
    // The all-passes run one after the other, in place, on the summed combs. They smear the
    // separate echoes into a denser tail while leaving the balance of frequencies alone.
    for (double ms : {5.0, 1.7}) {
        std::vector<float> line(static_cast<size_t>(ms * rate / 1000.0), 0.0f);
        size_t p = 0;
        constexpr float g = 0.7f;
        for (float& v : wetOut) {
            const float delayed = line[p];
            const float in = v + g * delayed;
            line[p] = in;
            p = (p + 1) % line.size();
            v = delayed - g * in;
        }
    }
    // The dry signal stays at full level and the wet one is added on top, so the peak can grow;
    // normalize after this, not before.
    for (size_t i = 0; i < s.size(); ++i) s[i] += wet * wetOut[i];
}

}  // namespace cs::synth
