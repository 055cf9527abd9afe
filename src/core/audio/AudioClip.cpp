/*
 * Builds checked clips, keeps the named ones in a process-wide map and lets scene fields refer to
 * them by name. create() refuses unusable input, cleans the samples and stamps the clip with a
 * serial. The audio device keeps its uploaded buffer under that serial, and the clip's destructor
 * uses it to have the buffer deleted. Look-ups by name register the synthesised clips first, and
 * the scene codec goes through the same look-up.
 */
#include "core/audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>

#include "core/audio/AudioDevice.h"
#include "core/audio/SynthClips.h"

namespace cs {

namespace {

std::atomic<std::uint64_t> nextSerial{1};

// The transparent comparison lets find() search with a string_view without building a string.
std::map<std::string, AudioClipPtr, std::less<>>& library() {
    static std::map<std::string, AudioClipPtr, std::less<>> clips;
    return clips;
}

struct ClipCodec final : Codec {
    std::string expected() const override { return "the name of an audio clip"; }
    // An empty name is a valid null clip. An unknown name is an error and leaves the field null,
    // while a node that is not a string leaves it untouched.
    bool read(void* value, const JsonNode& node, LoadContext& ctx) const override {
        std::string name;
        if (!CodecFor<std::string>::get().read(&name, node, ctx)) return false;
        auto& out = *static_cast<AudioClipPtr*>(value);
        if (name.empty()) {
            out = nullptr;
            return true;
        }
        out = AudioClipLibrary::find(name);
        if (!out) {
            fieldio::fail(ctx, "no audio clip named \"" + name + "\"");
            return false;
        }
        return true;
    }
    // The copy shares the clip; no samples are duplicated.
    void copy(const void* from, void* to, const CloneContext&) const override {
        *static_cast<AudioClipPtr*>(to) = *static_cast<const AudioClipPtr*>(from);
    }
};

}  // namespace

std::shared_ptr<AudioClip> AudioClip::create(std::string name, int channels, int sampleRate, std::vector<float> samples,
                                             std::string* error) {
    auto refuse = [&](const std::string& why) -> std::shared_ptr<AudioClip> {
        if (error) *error = "audio clip \"" + name + "\": " + why;
        return nullptr;
    };
    // Checked first, because the tests below divide by the channel count.
    if (channels != 1 && channels != 2) return refuse("has " + std::to_string(channels) + " channels (1 or 2 are playable)");
    if (sampleRate < 8000 || sampleRate > 192000) return refuse("sample rate " + std::to_string(sampleRate) + " Hz is outside 8000..192000");
    if (samples.empty()) return refuse("has no samples");
    if (samples.size() % static_cast<size_t>(channels) != 0) return refuse("sample count is not a whole number of frames");
    // Compares whole frames: at 48000 Hz the limit is 28,800,000 per channel, and a clip of
    // exactly that length passes.
    if (samples.size() / static_cast<size_t>(channels) > static_cast<size_t>(kMaxSeconds) * static_cast<size_t>(sampleRate))
        return refuse("is longer than " + std::to_string(kMaxSeconds) + " s");
    for (float& s : samples) s = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;

    // The constructor is private, so make_shared cannot reach it.
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = std::move(name);
    clip->channels_ = channels;
    clip->sampleRate_ = sampleRate;
    clip->samples_ = std::move(samples);
    clip->serial_ = nextSerial++;
    return clip;
}

AudioClip::~AudioClip() { audio_detail::releaseClipBuffer(serial_); }

void AudioClipLibrary::add(AudioClipPtr clip) {
    if (!clip) return;
    library()[clip->name()] = std::move(clip);
}

AudioClipPtr AudioClipLibrary::find(std::string_view name) {
    SynthClips::registerAll();
    auto it = library().find(name);
    return it == library().end() ? nullptr : it->second;
}

std::vector<std::string> AudioClipLibrary::names() {
    SynthClips::registerAll();
    std::vector<std::string> out;
    for (const auto& [n, c] : library()) out.push_back(n);
    return out;
}

const Codec& CodecFor<AudioClipPtr>::get() {
    static const ClipCodec codec;
    return codec;
}

}  // namespace cs
