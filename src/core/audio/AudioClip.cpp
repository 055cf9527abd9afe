/*
 * Builds sound clips from given samples or from a recipe run at first read, and keeps a table of
 * them by name for scene files. Both factories put a clip through the same shape check and take
 * its serial from one counter; the destructor passes that serial to the device so its buffer can
 * go. A scene field's codec reads a name and looks it up in the library, which registers the
 * synthesised clips first and, where sound is heard, makes the samples right away.
 */
#include "core/audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>

#include "core/audio/Audio.h"
#include "core/audio/AudioDevice.h"
#include "core/audio/SynthClips.h"
#include "core/foundation/Log.h"

namespace cs {

namespace {

// Starts at 1, so the 0 a clip holds before its factory numbers it is never a finished clip's
// serial.
std::atomic<std::uint64_t> nextSerial{1};
std::atomic<long long> recipeRuns{0};

// Why a clip of this shape cannot be played, or "" when it can.
std::string refusal(int channels, int sampleRate, size_t frames) {
    if (channels != 1 && channels != 2) return "has " + std::to_string(channels) + " channels (1 or 2 are playable)";
    if (sampleRate < 8000 || sampleRate > 192000) return "sample rate " + std::to_string(sampleRate) + " Hz is outside 8000..192000";
    if (frames == 0) return "has no samples";
    // Exactly 600 s passes. At the highest rate that is 600 × 192000 = 115,200,000 frames, which
    // fits the int that create() narrows the count to.
    if (frames > static_cast<size_t>(AudioClip::kMaxSeconds) * static_cast<size_t>(sampleRate))
        return "is longer than " + std::to_string(AudioClip::kMaxSeconds) + " s";
    return {};
}

void clampSamples(std::vector<float>& samples) {
    // The finite test comes first because std::clamp hands NaN back unchanged; an infinity becomes
    // 0 too, not full scale.
    for (float& s : samples) s = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
}

// The transparent comparison lets find() search by string_view without building a string.
std::map<std::string, AudioClipPtr, std::less<>>& library() {
    static std::map<std::string, AudioClipPtr, std::less<>> clips;
    return clips;
}

struct ClipCodec final : Codec {
    std::string expected() const override { return "the name of an audio clip"; }
    bool read(void* value, const JsonNode& node, LoadContext& ctx) const override {
        std::string name;
        if (!CodecFor<std::string>::get().read(&name, node, ctx)) return false;
        auto& out = *static_cast<AudioClipPtr*>(value);
        if (name.empty()) {
            out = nullptr;
            return true;
        }
        // An unknown name has already cleared the field when the read fails; a failed string read
        // above leaves it as it was.
        out = AudioClipLibrary::find(name);
        if (!out) {
            fieldio::fail(ctx, "no audio clip named \"" + name + "\"");
            return false;
        }
        return true;
    }
    void copy(const void* from, void* to, const CloneContext&) const override {
        *static_cast<AudioClipPtr*>(to) = *static_cast<const AudioClipPtr*>(from);
    }
};

}  // namespace

std::shared_ptr<AudioClip> AudioClip::create(std::string name, int channels, int sampleRate, std::vector<float> samples,
                                             std::string* error) {
    // Quotes name by reference, so every refusal must come before name is moved into the clip.
    auto refuse = [&](const std::string& why) -> std::shared_ptr<AudioClip> {
        if (error) *error = "audio clip \"" + name + "\": " + why;
        return nullptr;
    };
    const size_t perFrame = channels == 2 ? 2 : 1;
    // Rounded up so that a lone stereo sample is refused as a broken frame, not as "no samples": 5
    // samples count as 3 frames here, then fail the remainder check.
    const size_t frames = (samples.size() + perFrame - 1) / perFrame;
    if (const std::string why = refusal(channels, sampleRate, frames); !why.empty()) return refuse(why);
    if (samples.size() % perFrame != 0) return refuse("sample count is not a whole number of frames");
    clampSamples(samples);

    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = std::move(name);
    clip->channels_ = channels;
    clip->sampleRate_ = sampleRate;
    clip->frames_ = static_cast<int>(frames);
    clip->samples_ = std::move(samples);
    clip->serial_ = nextSerial++;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::fromRecipe(std::string name, int channels, int sampleRate, int frames, Recipe recipe,
                                                 std::string* error) {
    // A negative count becomes 0 before the cast, which would otherwise wrap it to a huge size.
    std::string why = refusal(channels, sampleRate, frames > 0 ? static_cast<size_t>(frames) : 0);
    if (why.empty() && !recipe) why = "has no recipe";
    if (!why.empty()) {
        if (error) *error = "audio clip \"" + name + "\": " + why;
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = std::move(name);
    clip->channels_ = channels;
    clip->sampleRate_ = sampleRate;
    clip->frames_ = frames;
    clip->recipe_ = std::move(recipe);
    clip->serial_ = nextSerial++;
    return clip;
}

// Runs inside the once flag of samples(). If the recipe throws, recipe_ stays set and the flag
// stays open, so the next read tries again.
void AudioClip::make() const {
    if (!recipe_) return;
    std::vector<float> made = recipe_();
    const size_t wanted = static_cast<size_t>(frames_) * static_cast<size_t>(channels_);
    if (made.size() != wanted) {
        Log::error("Audio", "the recipe of \"" + name_ + "\" made " + std::to_string(made.size()) + " samples instead of " +
                                std::to_string(wanted) + ": cut or padded to its length");
        made.resize(wanted, 0.0f);
    }
    clampSamples(made);
    samples_ = std::move(made);
    // Dropping the recipe frees what it captured and is what turns made() true.
    recipe_ = nullptr;
    ++recipeRuns;
}

const std::vector<float>& AudioClip::samples() const {
    std::call_once(madeOnce_, [this] { make(); });
    return samples_;
}

bool AudioClip::made() const { return !recipe_; }

long long AudioClip::recipesRun() { return recipeRuns; }

AudioClip::~AudioClip() { audio_detail::releaseClipBuffer(serial_); }

void AudioClipLibrary::add(AudioClipPtr clip) {
    if (!clip) return;
    // std::move is only a cast here: the name is read as the key before the assignment empties
    // clip.
    library()[clip->name()] = std::move(clip);
}

AudioClipPtr AudioClipLibrary::find(std::string_view name) {
    SynthClips::registerAll();
    auto it = library().find(name);
    if (it == library().end()) return nullptr;
    // Where sound is heard, a synthesised clip is made as a scene takes it while loading, not at
    // its first play in the middle of a race (the level's fanfare alone takes a frame to make).
    if (Audio::heard()) (void)it->second->samples();
    return it->second;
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
