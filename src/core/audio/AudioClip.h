#pragma once
// Sampled sound: PCM frames of one or two channels at a sample rate. Clips are shared and immutable;
// the audio device uploads a clip once, when it is first played.
//
// A clip may be made from a recipe: its length is known at once, its samples are made when they are
// first read (the device reads them when the clip is first played where it is heard, so a run
// nobody hears never makes them).
//
// In scene files a clip field names a clip of the clip library ("engineIdleSound": "EngineLoop");
// "" leaves it empty. The synthesised clips (SynthClips.h) are in the library from the start;
// the game can add its own (a WAV file read with readWav) under any name.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/scene/Fields.h"

namespace cs {

class AudioClip : public std::enable_shared_from_this<AudioClip> {
public:
    static constexpr int kMaxSeconds = 600;
    /// Makes the interleaved samples of a clip made from a recipe.
    using Recipe = std::function<std::vector<float>()>;

    /// A clip from interleaved samples in −1..1 (values beyond are clamped, non-finite ones become
    /// 0). Refused (nullptr, with the reason in `error`): channels other than 1 or 2, a sample rate
    /// outside 8000..192000 Hz, no frames, a sample count that is not a whole number of frames,
    /// more than kMaxSeconds of sound.
    [[nodiscard]] static std::shared_ptr<AudioClip> create(std::string name, int channels, int sampleRate,
                                                           std::vector<float> samples, std::string* error = nullptr);
    /// A clip of `frames` frames whose samples `recipe` makes when they are first read. The same
    /// limits as create(); a recipe that makes another length is cut or padded to `frames` (with
    /// a log line), so the clip's length never changes.
    [[nodiscard]] static std::shared_ptr<AudioClip> fromRecipe(std::string name, int channels, int sampleRate, int frames,
                                                               Recipe recipe, std::string* error = nullptr);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] int channels() const { return channels_; }
    [[nodiscard]] int sampleRate() const { return sampleRate_; }
    [[nodiscard]] int frames() const { return frames_; }
    /// Seconds.
    [[nodiscard]] float length() const { return static_cast<float>(frames()) / static_cast<float>(sampleRate_); }
    /// Interleaved samples, −1..1 (a clip from a recipe makes them now, the first time).
    [[nodiscard]] const std::vector<float>& samples() const;
    /// The samples exist: the clip was not made from a recipe, or its recipe has run.
    [[nodiscard]] bool made() const;
    /// Unique per clip for the life of the process (the device keys its buffers by it).
    [[nodiscard]] std::uint64_t serial() const { return serial_; }

    /// Recipes run so far in this process, by every clip.
    [[nodiscard]] static long long recipesRun();

private:
    AudioClip() = default;
    void make() const;
    std::string name_;
    int channels_ = 1;
    int sampleRate_ = 44100;
    int frames_ = 0;
    mutable std::once_flag madeOnce_;
    mutable Recipe recipe_;  // empty once it has run
    mutable std::vector<float> samples_;
    std::uint64_t serial_ = 0;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

/// Named clips that scene files can refer to.
class AudioClipLibrary {
public:
    /// Adds or replaces a clip under its own name.
    static void add(AudioClipPtr clip);
    /// The clip of that name (the synthesised clips join the library on the first look-up), or nullptr.
    [[nodiscard]] static AudioClipPtr find(std::string_view name);
    [[nodiscard]] static std::vector<std::string> names();
};

template <>
struct CodecFor<AudioClipPtr> {
    static const Codec& get();
};

}  // namespace cs
