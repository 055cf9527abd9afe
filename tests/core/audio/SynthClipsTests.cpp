// The synthesised clips, checked by their shape: written as WAV files to a temporary folder, read
// back, and measured (length, level, clipping, clicks at the ends, the engine loop's seam and
// spectrum).

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>

#include "core/audio/AudioMeasure.h"
#include "core/audio/SynthClips.h"
#include "core/audio/WavFile.h"
#include "core/foundation/Log.h"

namespace cs::test {
namespace {

double edgeRms(const std::vector<float>& s, size_t from, size_t count) {
    return rms(std::vector<float>(s.begin() + static_cast<long>(from), s.begin() + static_cast<long>(std::min(from + count, s.size()))));
}

TEST(SynthClips, EveryClipHasASoundShape) {
    struct Expect {
        const char* name;
        float minSeconds, maxSeconds;
    };
    const Expect expected[] = {
        {"EngineLoop", 2.0f, 2.0f},     {"EngineStart", 1.2f, 2.0f},   {"EngineRev", 0.8f, 1.6f},
        {"EngineRevShort", 0.4f, 0.9f}, {"DownShift", 0.5f, 1.2f},     {"DownShiftLong", 1.2f, 2.5f},
        {"ExhaustPop1", 0.2f, 0.7f},    {"ExhaustPop2", 0.2f, 0.7f},   {"ExhaustPop3", 0.2f, 0.7f},
        {"TyreSqueal1", 0.8f, 2.0f},    {"TyreSqueal2", 0.8f, 2.0f},   {"HandBrake", 0.5f, 1.5f},
        {"TurboWhistle", 0.5f, 1.5f},   {"ButtonClick", 0.02f, 0.1f},  {"Coin", 0.3f, 1.0f},
        {"CountdownBeep", 0.15f, 0.5f}, {"CountdownGo", 0.4f, 1.2f},   {"Crash", 0.6f, 1.6f},
        {"LevelCompleted", 1.2f, 2.8f},
    };
    const auto dir = std::filesystem::temp_directory_path() / ("cs-synth-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    const std::vector<AudioClipPtr> clips = SynthClips::all();
    ASSERT_EQ(clips.size(), std::size(expected));
    for (size_t i = 0; i < clips.size(); ++i) {
        const Expect& e = expected[i];
        SCOPED_TRACE(e.name);
        ASSERT_EQ(clips[i]->name(), e.name);
        EXPECT_EQ(AudioClipLibrary::find(e.name), clips[i]);
        std::string error;
        ASSERT_TRUE(writeWav(*clips[i], dir / (std::string(e.name) + ".wav"), &error)) << error;
        const auto clip = readWav(dir / (std::string(e.name) + ".wav"), error);
        ASSERT_TRUE(clip) << error;
        const std::vector<float>& s = clip->samples();
        const int rate = clip->sampleRate();

        EXPECT_EQ(clip->channels(), 1);
        EXPECT_GE(clip->length(), e.minSeconds - 0.001f);
        EXPECT_LE(clip->length(), e.maxSeconds + 0.001f);
        float peak = 0;
        double sum = 0;
        int nearFull = 0;
        for (float v : s) {
            peak = std::max(peak, std::fabs(v));
            sum += v;
            nearFull += std::fabs(v) >= 0.999f ? 1 : 0;
        }
        EXPECT_GE(peak, 0.5f);   // loud enough to sit in a mix
        EXPECT_LE(peak, 0.95f);  // with headroom
        EXPECT_EQ(nearFull, 0);  // nothing clipped
        EXPECT_LT(std::fabs(sum / static_cast<double>(s.size())), 0.01);  // no DC offset
        EXPECT_GT(rms(s), 0.03);
        if (std::string(e.name) != "EngineLoop") {
            // One-shots start and end in silence: no click when they start or stop.
            EXPECT_LT(std::fabs(s.front()), 0.02f);
            EXPECT_LT(edgeRms(s, s.size() - static_cast<size_t>(rate / 200), static_cast<size_t>(rate / 200)), 0.02);
        }
    }
    std::filesystem::remove_all(dir);
}

// Looking the clips up makes none of them; each one's length is known before its recipe runs, and
// is what the recipe makes.
TEST(SynthClips, EveryClipKnowsItsLengthBeforeItsRecipeRuns) {
    const long long before = AudioClip::recipesRun();
    const std::vector<AudioClipPtr> clips = SynthClips::all();
    EXPECT_FALSE(AudioClipLibrary::names().empty());
    EXPECT_NE(AudioClipLibrary::find("EngineLoop"), nullptr);
    EXPECT_EQ(AudioClip::recipesRun(), before);
    LogCapture log;
    for (const AudioClipPtr& clip : clips) {
        SCOPED_TRACE(clip->name());
        const int frames = clip->frames();
        EXPECT_EQ(clip->samples().size(), static_cast<size_t>(frames));
        EXPECT_TRUE(clip->made());
    }
    EXPECT_TRUE(log.lines().empty()) << "a recipe made another length than its clip announced";
}

TEST(SynthClips, EngineLoopIsSeamlessAndSurvivesPitchingUp) {
    const AudioClipPtr loop = SynthClips::engineLoop();
    const std::vector<float>& s = loop->samples();
    const int rate = loop->sampleRate();

    // The jump from the last sample back to the first is no bigger than the steps inside the loop.
    float largestStep = 0;
    for (size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, std::fabs(s[i] - s[i - 1]));
    EXPECT_LE(std::fabs(s.front() - s.back()), largestStep);
    // Nor does the waveform change character across the seam: the slope carries on.
    const float slopeIn = s[1] - s[0];
    const float slopeOut = s[s.size() - 1] - s[s.size() - 2];
    EXPECT_LT(std::fabs(slopeIn - slopeOut), largestStep * 0.5f);

    // It fires at 50 Hz: strong repetition one firing apart.
    const size_t lag = static_cast<size_t>(rate / 50);
    double same = 0, energy = 0;
    for (size_t i = 0; i + lag < s.size(); ++i) {
        same += static_cast<double>(s[i]) * s[i + lag];
        energy += static_cast<double>(s[i]) * s[i];
    }
    EXPECT_GT(same / energy, 0.6);

    // Pitched 3x on a 48 kHz mixer, content above 8 kHz would fold back: keep it negligible.
    const std::vector<float> window(s.begin(), s.begin() + 8192);
    double low = 0, high = 0;
    for (double hz = 40; hz < 20000; hz += 40) (hz < 6000 ? low : high) += std::pow(levelAt(window, rate, hz), 2.0);
    double aliasing = 0;
    for (double hz = 8000; hz < 20000; hz += 40) aliasing += std::pow(levelAt(window, rate, hz), 2.0);
    EXPECT_LT(aliasing / (low + high), 0.002);
}

TEST(SynthClips, TonesHaveTheirPitch) {
    struct Case {
        AudioClipPtr clip;
        double hz;
        double from, length;
    };
    const Case cases[] = {
        {SynthClips::countdownBeep(), 880.0, 0.02, 0.12},
        {SynthClips::countdownGo(), 1760.0, 0.02, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip->name());
        const auto& s = c.clip->samples();
        const int rate = c.clip->sampleRate();
        const std::vector<float> part(s.begin() + static_cast<long>(c.from * rate), s.begin() + static_cast<long>((c.from + c.length) * rate));
        const double fundamental = levelAt(part, rate, c.hz);
        EXPECT_GT(fundamental, 0.3);
        EXPECT_LT(levelAt(part, rate, c.hz * 0.75), fundamental * 0.05);
    }
}

}  // namespace
}  // namespace cs::test
