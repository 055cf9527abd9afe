#pragma once
// RIFF WAVE files: 16-bit PCM out; 8/16/24/32-bit PCM and 32-bit float in, mono or stereo.

#include <filesystem>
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

}  // namespace cs
