#pragma once
// Measuring rendered sound without an FFT: frequency by zero crossings, the level at one frequency
// by Goertzel, loudness by RMS; and a silent-device fixture.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/audio/Audio.h"
#include "core/audio/AudioClip.h"
#include "core/scene/Scene.h"

namespace cs::test {

/// One channel (0 left, 1 right) of interleaved stereo.
std::vector<float> channel(const std::vector<float>& stereo, int which);
/// Frequency from the interpolated times of the upward zero crossings, Hz (0 with fewer than 3).
double zeroCrossingHz(const std::vector<float>& mono, int rate);
/// Amplitude of the component at `hz` (a sine of amplitude a reads about a).
double levelAt(const std::vector<float>& mono, int rate, double hz);
double rms(const std::vector<float>& samples);
/// A mono sine clip of whole cycles (so it loops cleanly).
AudioClipPtr sineClip(double hz, double seconds, float amplitude = 0.5f, int rate = 44100);

/// The silent device, advanced only by render(); a scene to put sources in.
class SilentAudio : public ::testing::Test {
protected:
    SilentAudio();
    ~SilentAudio() override;
    /// Interleaved stereo of the next `seconds`.
    std::vector<float> render(double seconds);
    /// What the scene's audio system does once a frame (listener, source settings, spent one-shots).
    void update() { scene.lateFrame(); }

    Scene scene{"AudioTest"};
};

}  // namespace cs::test
