// Audio costs: building the synthesised clips, and mixing a race's worth of voices on the silent
// device (how many times faster than real time the mixer runs). Prints "figure:" lines; compare runs
// on the same machine. With --wav-dir DIR it also writes every synthesised clip there as a WAV file
// and prints its shape (length, peak, RMS, spectral centroid), for listening and inspection.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/audio/Audio.h"
#include "core/audio/AudioSource.h"
#include "core/audio/SynthClips.h"
#include "core/audio/WavFile.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneObject.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Mean frequency weighted by level, from a coarse Goertzel scan (Hz).
double centroid(const std::vector<float>& s, int rate) {
    const size_t n = std::min<size_t>(s.size(), 16384);
    double weighted = 0, total = 0;
    for (double hz = 50; hz < rate * 0.45; hz += 50) {
        const double w = 2.0 * M_PI * hz / rate, c = 2.0 * std::cos(w);
        double s1 = 0, s2 = 0;
        for (size_t i = 0; i < n; ++i) {
            const double s0 = s[i] + c * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double p = std::max(0.0, s1 * s1 + s2 * s2 - c * s1 * s2);
        weighted += hz * p;
        total += p;
    }
    return total > 0 ? weighted / total : 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace cs;
    std::string wavDir;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--wav-dir") == 0 && i + 1 < argc) wavDir = argv[++i];

    // Looking the clips up costs next to nothing; each one is made on its first play where it is
    // heard, so the slowest recipe is the most a first play can cost.
    const auto lookUpStart = Clock::now();
    const std::vector<AudioClipPtr> clips = SynthClips::all();
    std::printf("figure: synth_clips_look_up %.3f ms\n", secondsSince(lookUpStart) * 1000.0);
    const auto buildStart = Clock::now();
    double slowest = 0;
    for (const AudioClipPtr& c : clips) {
        const auto clipStart = Clock::now();
        (void)c->samples();
        slowest = std::max(slowest, secondsSince(clipStart));
    }
    std::printf("figure: synth_clips_build %.1f ms\n", secondsSince(buildStart) * 1000.0);
    std::printf("figure: synth_clip_slowest %.1f ms\n", slowest * 1000.0);
    double seconds = 0;
    for (const AudioClipPtr& c : clips) seconds += c->length();
    std::printf("figure: synth_clips_length %.1f s\n", seconds);

    if (!wavDir.empty()) {
        std::filesystem::create_directories(wavDir);
        for (const AudioClipPtr& c : clips) {
            std::string error;
            const auto path = std::filesystem::path(wavDir) / (c->name() + ".wav");
            if (!writeWav(*c, path, &error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
            float peak = 0;
            double sum = 0;
            for (float v : c->samples()) {
                peak = std::max(peak, std::fabs(v));
                sum += static_cast<double>(v) * v;
            }
            std::printf("clip: %-15s %5.2f s  peak %.2f  rms %.3f  centroid %5.0f Hz  -> %s\n", c->name().c_str(), c->length(), peak,
                        std::sqrt(sum / static_cast<double>(c->samples().size())), centroid(c->samples(), c->sampleRate()),
                        path.string().c_str());
        }
    }

    // Two cars of six sources each (the engine layers looping at race pitches), the sound manager,
    // and a few one-shots on top: what a race mixes.
    AudioOptions options;
    options.output = AudioOutput::Silent;
    options.advanceSilentDevice = false;
    if (!Audio::start(options)) return 1;
    {
        Scene scene("Bench");
        scene.finishLoad();
        std::vector<AudioSource*> sources;
        for (int i = 0; i < 13; ++i) sources.push_back(&scene.createObject("Source" + std::to_string(i)).addComponent<AudioSource>());
        for (size_t i = 0; i < sources.size(); ++i) {
            AudioSource& s = *sources[i];
            s.clip = SynthClips::engineLoop();
            s.loop = true;
            s.pitch = 0.8f + 0.17f * static_cast<float>(i);
            s.spatialBlend = i % 2 ? 1.0f : 0.0f;
            s.transform().setPosition({static_cast<float>(i), 0, 5});
            s.play();
        }
        for (int i = 0; i < 3; ++i) sources[static_cast<size_t>(i)]->playOneShot(SynthClips::tyreSqueal(i % 2));
        const int rate = Audio::sampleRate();
        const double audioSeconds = 20.0;
        const int block = rate / 60;  // one frame's worth
        const auto mixStart = Clock::now();
        for (int frame = 0; frame < static_cast<int>(audioSeconds * 60); ++frame) {
            scene.lateFrame();
            (void)Audio::renderSilent(block);
        }
        const double wall = secondsSince(mixStart);
        std::printf("figure: audio_mix_voices %d count\n", Audio::voicesInUse());
        std::printf("figure: audio_mix_realtime_factor %.0f x\n", audioSeconds / wall);
        std::printf("figure: audio_mix_frame_cost %.3f ms\n", wall / (audioSeconds * 60) * 1000.0);
    }
    Audio::stop();
    return 0;
}
