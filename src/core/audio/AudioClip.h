#pragma once
// Sampled sound: PCM frames of one or two channels at a sample rate. Clips are shared and immutable;
// the audio device uploads a clip once, when it is first played.
//
// In scene files a clip field names a clip of the clip library ("engineIdleSound": "EngineLoop");
// "" leaves it empty. The synthesised clips (SynthClips.h) are in the library from the start;
// the game can add its own (a WAV file read with readWav) under any name.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/scene/Fields.h"

namespace cs {

class AudioClip {
public:
    static constexpr int kMaxSeconds = 600;

    /// A clip from interleaved samples in −1..1 (values beyond are clamped, non-finite ones become
    /// 0). Refused (nullptr, with the reason in `error`): channels other than 1 or 2, a sample rate
    /// outside 8000..192000 Hz, no frames, a sample count that is not a whole number of frames,
    /// more than kMaxSeconds of sound.
    [[nodiscard]] static std::shared_ptr<AudioClip> create(std::string name, int channels, int sampleRate,
                                                           std::vector<float> samples, std::string* error = nullptr);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] int channels() const { return channels_; }
    [[nodiscard]] int sampleRate() const { return sampleRate_; }
    [[nodiscard]] int frames() const { return static_cast<int>(samples_.size()) / channels_; }
    /// Seconds.
    [[nodiscard]] float length() const { return static_cast<float>(frames()) / static_cast<float>(sampleRate_); }
    /// Interleaved samples, −1..1.
    [[nodiscard]] const std::vector<float>& samples() const { return samples_; }
    /// Unique per clip for the life of the process (the device keys its buffers by it).
    [[nodiscard]] std::uint64_t serial() const { return serial_; }

private:
    AudioClip() = default;
    std::string name_;
    int channels_ = 1;
    int sampleRate_ = 44100;
    std::vector<float> samples_;
    std::uint64_t serial_ = 0;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

/// Named clips that scene files can refer to.
class AudioClipLibrary {
public:
    /// Adds or replaces a clip under its own name.
    static void add(AudioClipPtr clip);
    /// The clip of that name (the synthesised clips are made on the first look-up), or nullptr.
    [[nodiscard]] static AudioClipPtr find(std::string_view name);
    [[nodiscard]] static std::vector<std::string> names();
};

template <>
struct CodecFor<AudioClipPtr> {
    static const Codec& get();
};

}  // namespace cs
