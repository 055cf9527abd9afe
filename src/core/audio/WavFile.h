#pragma once
// RIFF WAVE files: 16-bit PCM out; 8/16/24/32-bit PCM and 32-bit float in, mono or stereo.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/audio/AudioClip.h"

namespace cs {

/// Writes the clip as 16-bit PCM. On failure returns false and says why in `error`.
bool writeWav(const AudioClip& clip, const std::filesystem::path& path, std::string* error = nullptr);

/// Reads a WAV file (at most 64 MiB) into a clip named `name` (the file's stem when empty). A file
/// that is not a playable WAV gives nullptr and a reason naming the file.
[[nodiscard]] std::shared_ptr<AudioClip> readWav(const std::filesystem::path& path, std::string& error,
                                                 std::string name = {});

/// A WAV file written as the sound comes: 16-bit PCM, the sizes filled in by close(). It keeps the
/// loudest sample seen (before conversion) and counts those beyond full scale, which 16 bits clamp.
class WavWriter {
public:
    WavWriter() = default;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;
    ~WavWriter();

    /// Creates (or replaces) the file. On failure returns false and says why in `error`.
    bool open(const std::filesystem::path& path, int channels, int sampleRate, std::string& error);
    /// Appends interleaved samples (a whole number of frames). Beyond the 4 GiB a WAV file can
    /// hold, the rest is dropped and full() turns true.
    void write(const float* samples, std::size_t count);
    /// Writes the header's sizes and closes. False (with `error`) when the disk refused a write.
    bool close(std::string& error);

    [[nodiscard]] bool isOpen() const { return file_.is_open(); }
    [[nodiscard]] bool full() const { return full_; }
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    [[nodiscard]] double seconds() const;
    /// The largest magnitude written, 1 = full scale.
    [[nodiscard]] float peak() const { return peak_; }
    /// Samples beyond full scale (clamped in the file).
    [[nodiscard]] long long clippedSamples() const { return clipped_; }

private:
    std::ofstream file_;
    std::filesystem::path path_;
    int channels_ = 2;
    int rate_ = 48000;
    std::uint64_t dataBytes_ = 0;
    float peak_ = 0;
    long long clipped_ = 0;
    bool full_ = false;
    bool failed_ = false;
};

}  // namespace cs
