/*
 * Measures rendered samples and makes the sine clips they come from. The usual path is a clip
 * played through the silent device, render for a stretch of interleaved stereo, channel to pick
 * one side, then a frequency or level reading on it. The fixture owns the device for the length of
 * one test, and time moves only when render is called.
 */
#include "core/audio/AudioMeasure.h"

#include <cmath>

namespace cs::test {

std::vector<float> channel(const std::vector<float>& stereo, int which) {
    std::vector<float> out(stereo.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) out[i] = stereo[2 * i + static_cast<size_t>(which)];
    return out;
}

double zeroCrossingHz(const std::vector<float>& s, int rate) {
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i - 1] < 0.0f && s[i] >= 0.0f) {
            // The share of the sample step at which the line between the two samples meets zero.
            // From -0.2 to 0.6 it is -0.2 / -0.8 = 0.25.
            const double frac = s[i - 1] / (s[i - 1] - s[i]);
            const double t = (static_cast<double>(i - 1) + frac) / rate;
            if (first < 0) first = t;
            last = t;
            ++crossings;
        }
    }
    // Crossings bound the periods between them, so three crossings span two periods; hence the
    // minus one.
    return crossings < 3 ? 0.0 : (crossings - 1) / (last - first);
}

double levelAt(const std::vector<float>& s, int rate, double hz) {
    const double w = 2.0 * M_PI * hz / rate;
    const double c = 2.0 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (float x : s) {
        const double s0 = x + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    // Rounding can leave the power of an absent tone slightly below zero, and the square root
    // would then give NaN.
    return 2.0 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(s.size());
}

double rms(const std::vector<float>& s) {
    if (s.empty()) return 0;
    double sum = 0;
    for (float x : s) sum += static_cast<double>(x) * x;
    return std::sqrt(sum / static_cast<double>(s.size()));
}

AudioClipPtr sineClip(double hz, double seconds, float amplitude, int rate) {
    // At least one cycle, so a very short request still gives a clip: 441 Hz for 0.2 s is 88.2
    // cycles and becomes 88.
    const double cycles = std::max(1.0, std::round(hz * seconds));
    const auto frames = static_cast<size_t>(std::round(cycles / hz * rate));
    std::vector<float> s(frames);
    for (size_t i = 0; i < frames; ++i) s[i] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * cycles * static_cast<double>(i) / frames));
    return AudioClip::create("sine" + std::to_string(static_cast<int>(hz)), 1, rate, std::move(s));
}

SilentAudio::SilentAudio() {
    Audio::stop();
    AudioOptions o;
    o.output = AudioOutput::Silent;
    o.advanceSilentDevice = false;
    // EXPECT and not ASSERT, because ASSERT returns from the function, which a constructor does
    // not allow.
    EXPECT_TRUE(Audio::start(o));
    Audio::setListenerPose({}, Quat());
    scene.finishLoad();
}

SilentAudio::~SilentAudio() { Audio::stop(); }

std::vector<float> SilentAudio::render(double seconds) {
    return Audio::renderSilent(static_cast<int>(std::lround(seconds * Audio::sampleRate())));
}

}  // namespace cs::test
