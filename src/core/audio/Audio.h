#pragma once
// The audio device: OpenAL Soft on the system's output, or, when there is none (a server, a CI
// machine), a silent device that mixes into memory so that everything behaves the same (clips end on
// time, playing flags are right) without a sound. Never aborts: a missing device costs one log line.
//
// Time: sound plays in real time. The time scale does not touch it, so interface sounds (clicks,
// the pause window) play while the game is paused. World sounds that should freeze with the game
// are paused by Audio::setPaused(true), which spares sources marked `ignorePause`.
//
// The device starts on the first use of an AudioSource with default options; the app (or a test)
// may start it first with its own. Tests use the silent device with advanceSilentDevice off and
// render samples themselves to measure what plays.
//
// Where nobody hears the silent device (it advances by itself and records nothing) a clip is
// uploaded as silence of its length: its clock and playing flag are as always, and a synthesised
// clip is never made. A recording that starts later gets every clip's real samples.

#include <string>
#include <vector>

#include "core/foundation/Quat.h"
#include "core/foundation/Vec.h"

namespace cs {

class Scene;

enum class AudioOutput {
    Auto,    // the system's device (or `deviceName`); the silent device when that fails
    Silent,  // the silent device only (headless runs, tests)
};

/// What a recording held when it ended.
struct AudioRecording {
    std::string path;
    double seconds = 0;
    float peak = 0;             // largest sample magnitude, 1 = full scale
    long long clippedSamples = 0;
    bool complete = true;       // every sample reached the file
    std::string error;          // why not
};

struct AudioOptions {
    /// A mixing rate for a silent device nobody hears: it only keeps the clips' clocks, which a low
    /// rate does as well as a high one at a sixth of the work.
    static constexpr int kUnheardSampleRate = 8000;

    AudioOutput output = AudioOutput::Auto;
    /// A device name as the system lists it; empty for the default device.
    std::string deviceName;
    /// Mixing rate of the silent device, Hz.
    int silentSampleRate = 48000;
    /// The silent device mixes (and discards) as much sound each frame as real time passed, so
    /// that clips end when they would have. Off: only renderSilent() moves it on.
    bool advanceSilentDevice = true;
};

class Audio {
public:
    /// Opens the device. Returns false only when not even the silent device works (sound is then
    /// off and every audio call does nothing). Calling it while running does nothing.
    static bool start(const AudioOptions& options = {});
    /// Stops every sound and closes the device; sources keep their settings and can play again
    /// after the next start. The listener goes back to the origin. A device still open when the
    /// program exits is closed then.
    static void stop();
    /// start() with default options unless the device is already up (or failed before).
    static void ensureStarted();
    /// A device is open (real or silent).
    [[nodiscard]] static bool running();
    /// The open device is the silent one.
    [[nodiscard]] static bool silent();
    /// Whether what plays is heard: a device that plays, a recording, or a caller rendering the
    /// silent device itself. False without a device.
    [[nodiscard]] static bool heard();
    [[nodiscard]] static int sampleRate();
    [[nodiscard]] static std::string deviceName();

    /// Silent device: mixes the next `frames` frames of everything playing and returns them as
    /// interleaved stereo (left, right) in −1..1. Empty on a real device or with no device.
    [[nodiscard]] static std::vector<float> renderSilent(int frames);
    /// Silent device with advanceSilentDevice: mixes `seconds` of sound into nothing (the scene's
    /// audio system calls it every frame with the real frame time).
    static void advanceSilent(float seconds);

    /// Silent device: from now on every sample it mixes (advanceSilent, renderSilent) is also
    /// written to a 16-bit stereo WAV file at the device's rate. False, with the reason in `error`,
    /// when the file cannot be created or the device is not the silent one.
    static bool startRecording(const std::string& path, std::string& error);
    [[nodiscard]] static bool recording();
    /// Ends the recording (Audio::stop ends it too) and tells what it held.
    static AudioRecording stopRecording();
    /// The last recording that ended.
    [[nodiscard]] static const AudioRecording& lastRecording();

    /// Keeps the silent device's clock (and a recording) running through `scene` even when it holds
    /// no audio source: a scene with sources does so by itself.
    static void keepClockIn(Scene& scene);

    /// Pauses (or resumes) every source that is not marked `ignorePause`.
    static void setPaused(bool paused);
    [[nodiscard]] static bool paused();
    /// Gain applied to everything, 0..1.
    static void setMasterVolume(float volume);
    [[nodiscard]] static float masterVolume();
    /// Mixer voices in use (a playing clip or one-shot each).
    [[nodiscard]] static int voicesInUse();

    /// Where the ears are (world position and rotation); the active AudioListener sets it each frame.
    static void setListenerPose(const Vec3& position, const Quat& rotation);
    [[nodiscard]] static Vec3 listenerPosition();
    [[nodiscard]] static Quat listenerRotation();
};

}  // namespace cs
