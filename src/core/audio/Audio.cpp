// OpenAL Soft behind Audio and the voice handles. Distance attenuation and the listener frame are
// computed by AudioSource (so 2D, 3D and partly spatial sources mix the same way on every device):
// OpenAL gets listener-relative directions, no distance model and no Doppler.

#include "core/audio/Audio.h"
#include "core/audio/AudioLibraryLog.h"

#include <AL/al.h>
#include <AL/alc.h>
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#define COUNTERSTEER_AL_LOOPBACK 1
#else
// The browser's OpenAL (Emscripten's, over Web Audio) has no loopback device to mix into memory:
// there the silent device is the browser's own output, muted.
#define COUNTERSTEER_AL_LOOPBACK 0
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/audio/AudioClip.h"
#include "core/audio/AudioDevice.h"
#include "core/audio/AudioSource.h"
#include "core/audio/WavFile.h"
#include "core/foundation/Log.h"

namespace cs {

namespace {

// A race needs about fifteen (six per car, the sound manager, overlapping one-shots); OpenAL Soft
// offers 256 by default.
constexpr int kMaxVoices = 128;
constexpr int kStereo = 2;

#ifndef AL_SOURCE_RADIUS
#define AL_SOURCE_RADIUS 0x1031
#endif
#ifndef AL_DIRECT_CHANNELS_SOFT
#define AL_DIRECT_CHANNELS_SOFT 0x1033
#endif

struct Device {
    bool attempted = false;  // start() ran (even if it failed)
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool silent = false;
    bool floatRender = true;
    bool hasRadius = false;
    bool hasDirectChannels = false;
    int rate = 0;
    std::string name;
    AudioOptions options;
#if COUNTERSTEER_AL_LOOPBACK
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
#endif
    double pendingFrames = 0;
    std::vector<ALuint> voices;      // every source made
    std::vector<ALuint> freeVoices;
    std::unordered_map<std::uint64_t, ALuint> buffers;  // clip serial → buffer
    // Clips whose buffer is silence of their length, uploaded while nobody heard the device (see
    // heard()), and the clips themselves, for the real samples once somebody listens.
    std::unordered_map<std::uint64_t, std::weak_ptr<const AudioClip>> unheardClips;
    std::uint64_t generation = 1;
    bool paused = false;
    float masterVolume = 1.0f;
    Vec3 listenerPosition;
    Quat listenerRotation;
    bool warnedVoices = false;
    std::unique_ptr<WavWriter> recorder;  // --audio-out: what the silent device mixes goes here too
    AudioRecording lastRecording;
};

// Never destroyed: clips held by static libraries may be released after main returns.
Device& dev() {
    static Device* d = new Device();
    return *d;
}

// The context is the one test for an open device. Both openers leave it null when they fail.
bool live() { return dev().context != nullptr; }

void clearErrors() {
    while (alGetError() != AL_NO_ERROR) {
    }
}

#if COUNTERSTEER_AL_LOOPBACK
bool openSilent(Device& d, std::string& why) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        why = "OpenAL has no loopback device";
        return false;
    }
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    d.renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !supported || !d.renderSamples) {
        why = "the loopback functions are missing";
        return false;
    }
    d.device = open(nullptr);
    if (!d.device) {
        why = "the loopback device did not open";
        return false;
    }
    d.rate = std::clamp(d.options.silentSampleRate, 8000, 192000);
    d.floatRender = supported(d.device, d.rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) == ALC_TRUE;
    const ALCint type = d.floatRender ? ALC_FLOAT_SOFT : ALC_SHORT_SOFT;
    std::vector<ALCint> attrs = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, type, ALC_FREQUENCY, d.rate};
    // Plain stereo panning, so that what tests measure does not depend on a head model.
    if (alcIsExtensionPresent(d.device, "ALC_SOFT_HRTF")) attrs.insert(attrs.end(), {ALC_HRTF_SOFT, ALC_FALSE});
    attrs.push_back(0);
    d.context = alcCreateContext(d.device, attrs.data());
    if (!d.context) {
        alcCloseDevice(d.device);
        d.device = nullptr;
        why = "the loopback device refused a stereo format";
        return false;
    }
    d.silent = true;
    d.name = "silent";
    return true;
}
#endif

bool openSystem(Device& d, std::string& why) {
    const char* wanted = d.options.deviceName.empty() ? nullptr : d.options.deviceName.c_str();
    d.device = alcOpenDevice(wanted);
    if (!d.device) {
        why = wanted ? "no sound device named \"" + d.options.deviceName + "\"" : "no sound device";
        return false;
    }
    d.context = alcCreateContext(d.device, nullptr);
    if (!d.context) {
        alcCloseDevice(d.device);
        d.device = nullptr;
        why = "the sound device refused a context";
        return false;
    }
    ALCint rate = 0;
    alcGetIntegerv(d.device, ALC_FREQUENCY, 1, &rate);
    d.rate = rate;
    const ALCchar* n = alcGetString(d.device, ALC_DEVICE_SPECIFIER);
    d.name = n ? n : "default";
    d.silent = false;
    return true;
}

#if !COUNTERSTEER_AL_LOOPBACK
// Without a loopback device the browser's output plays the sources' clocks, muted for good (the
// master volume never reaches it). Where there is no output at all (a headless race under Node),
// sound is off: nobody would have heard it.
bool openSilent(Device& d, std::string& why) {
    if (!openSystem(d, why)) return false;
    d.silent = true;
    d.name = "silent";
    return true;
}
#endif

// Mixes `frames` stereo frames of the silent device into `out` (floats, −1..1) and records them.
void mixSilent(Device& d, std::vector<float>& out, int frames) {
    out.resize(static_cast<size_t>(frames) * kStereo);
#if !COUNTERSTEER_AL_LOOPBACK
    std::fill(out.begin(), out.end(), 0.0f);  // the browser mixes out of reach
#else
    if (d.floatRender) {
        d.renderSamples(d.device, out.data(), frames);
    } else {
        std::vector<std::int16_t> pcm(out.size());
        d.renderSamples(d.device, pcm.data(), frames);
        for (size_t i = 0; i < pcm.size(); ++i) out[i] = static_cast<float>(pcm[i]) / 32768.0f;
    }
#endif
    if (d.recorder) d.recorder->write(out.data(), out.size());
}

void applyListenerGain(const Device& d) {
    const bool muted = !COUNTERSTEER_AL_LOOPBACK && d.silent;
    alListenerf(AL_GAIN, muted ? 0.0f : d.masterVolume);
}

// Somebody hears what the device mixes: a sound card, a recording, or a caller that renders the
// silent device's sound itself. Otherwise the silent device only keeps the clips' clocks.
bool heard(const Device& d) { return !d.silent || d.recorder || !d.options.advanceSilentDevice; }

// A new buffer with the clip's samples, or with silence of its length when `silent` (the clip's
// samples are then not made). 0 when OpenAL refuses it.
ALuint uploadClip(const AudioClip& clip, bool silent) {
    std::vector<std::int16_t> pcm(static_cast<size_t>(clip.frames()) * static_cast<size_t>(clip.channels()), 0);
    if (!silent) {
        const std::vector<float>& samples = clip.samples();
        for (size_t i = 0; i < pcm.size() && i < samples.size(); ++i)
            pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    }
    clearErrors();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return 0;
    alBufferData(buffer, clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)), clip.sampleRate());
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        Log::warning("Audio", "the clip \"" + clip.name() + "\" could not be uploaded");
        return 0;
    }
    return buffer;
}

ALuint bufferFor(Device& d, const AudioClip& clip) {
    if (auto it = d.buffers.find(clip.serial()); it != d.buffers.end()) return it->second;
    // Nobody hears it: the clip's length keeps its clock right, and a synthesised clip is not made.
    const bool silent = !heard(d);
    const ALuint buffer = uploadClip(clip, silent);
    if (!buffer) return 0;
    d.buffers.emplace(clip.serial(), buffer);
    if (silent) d.unheardClips[clip.serial()] = clip.weak_from_this();
    else d.unheardClips.erase(clip.serial());
    return buffer;
}

// Somebody listens from now on (a recording starts): every clip uploaded as silence gets its real
// samples, and the voices playing it carry on from where they were.
void hearUnheardClips(Device& d) {
    for (const auto& [serial, weakClip] : d.unheardClips) {
        const std::shared_ptr<const AudioClip> clip = weakClip.lock();
        auto it = d.buffers.find(serial);
        if (!clip || it == d.buffers.end()) continue;
        const ALuint real = uploadClip(*clip, false);
        if (!real) continue;
        const ALuint old = it->second;
        for (ALuint v : d.voices) {
            ALint held = 0;
            alGetSourcei(v, AL_BUFFER, &held);
            if (static_cast<ALuint>(held) != old) continue;
            ALint state = 0, offset = 0;
            alGetSourcei(v, AL_SOURCE_STATE, &state);
            alGetSourcei(v, AL_SAMPLE_OFFSET, &offset);
            alSourceRewind(v);
            alSourcei(v, AL_BUFFER, static_cast<ALint>(real));
            if (state != AL_PLAYING && state != AL_PAUSED) continue;
            alSourcei(v, AL_SAMPLE_OFFSET, offset);
            alSourcePlay(v);
            if (state == AL_PAUSED) alSourcePause(v);
        }
        alDeleteBuffers(1, &old);
        it->second = real;
    }
    d.unheardClips.clear();
}

}  // namespace

bool Audio::start(const AudioOptions& options) {
    Device& d = dev();
    if (live()) return true;
    d.attempted = true;
    d.options = options;
    d.pendingFrames = 0;
    std::string why;
    bool ok = false;
    if (options.output == AudioOutput::Auto) {
        routeAudioLibraryLogs();
        ok = openSystem(d, why);
        if (!ok) {
            std::string silentWhy;
            ok = openSilent(d, silentWhy);
            if (ok) Log::warning("Audio", why + ": sound plays on a silent device");
            else Log::error("Audio", why + ", and " + silentWhy + ": sound is off");
        }
    } else {
        ok = openSilent(d, why);
        // Where the silent device is the browser's muted output, a run with no output (Node) only
        // loses a sound nobody was to hear.
        if (!ok && COUNTERSTEER_AL_LOOPBACK) Log::error("Audio", why + ": sound is off");
        else if (!ok) Log::info("Audio", why + ": sound is off");
    }
    if (!ok) return false;
    // OpenAL complains at exit about a device left open (a test binary, a tool that never stops):
    // whatever is open then is closed first.
    static const bool closedAtExit = (std::atexit([] { Audio::stop(); }), true);
    (void)closedAtExit;

    alcMakeContextCurrent(d.context);
    alDistanceModel(AL_NONE);
    alDopplerFactor(0.0f);
    applyListenerGain(d);
    d.hasRadius = alIsExtensionPresent("AL_EXT_SOURCE_RADIUS") == AL_TRUE;
    d.hasDirectChannels = alIsExtensionPresent("AL_SOFT_direct_channels") == AL_TRUE;
    ++d.generation;
    if (!d.silent && d.rate <= 0) {
        // The browser's OpenAL tells its rate only once a context is current.
        ALCint rate = 0;
        alcGetIntegerv(d.device, ALC_FREQUENCY, 1, &rate);
        d.rate = rate;
    }
    if (!d.silent) Log::info("Audio", "playing on " + d.name + (d.rate > 0 ? " at " + std::to_string(d.rate) + " Hz" : ""));
    return true;
}

void Audio::stop() {
    Device& d = dev();
    if (!live()) {
        d.attempted = false;
        return;
    }
    stopRecording();
    for (ALuint v : d.voices) alSourceStop(v);
    if (!d.voices.empty()) alDeleteSources(static_cast<ALsizei>(d.voices.size()), d.voices.data());
    for (const auto& [serial, buffer] : d.buffers) alDeleteBuffers(1, &buffer);
    d.voices.clear();
    d.freeVoices.clear();
    d.buffers.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(d.context);
    alcCloseDevice(d.device);
    d.context = nullptr;
    d.device = nullptr;
    d.silent = false;
    d.attempted = false;
    d.paused = false;
    d.warnedVoices = false;
    // The ears belonged to the scene that was playing: the next device hears from the origin until
    // a listener says otherwise.
    d.listenerPosition = {};
    d.listenerRotation = {};
    ++d.generation;
}

void Audio::ensureStarted() {
    if (!dev().attempted) start();
}

bool Audio::running() { return live(); }
bool Audio::silent() { return live() && dev().silent; }
bool Audio::heard() { return live() && cs::heard(dev()); }
int Audio::sampleRate() { return live() ? dev().rate : 0; }
std::string Audio::deviceName() { return live() ? dev().name : std::string(); }

std::vector<float> Audio::renderSilent(int frames) {
    Device& d = dev();
    if (!live() || !d.silent || frames <= 0) return {};
    std::vector<float> out;
    mixSilent(d, out, frames);
    return out;
}

// Turns real time into whole frames to mix and keeps the rest. At 44100 Hz a step of 1/128 s is
// 344.53 frames: 344 are mixed now and 345 on the next such step. The negated test also rejects
// NaN.
void Audio::advanceSilent(float seconds) {
    Device& d = dev();
    if (!live() || !d.silent || !d.options.advanceSilentDevice || !(seconds > 0.0f)) return;
    // A long stall (a debugger, a slow load) does not owe minutes of mixing: a quarter second at most.
    d.pendingFrames += std::min(static_cast<double>(seconds), 0.25) * d.rate;
    const int frames = static_cast<int>(d.pendingFrames);
    if (frames <= 0) return;
    d.pendingFrames -= frames;
    // Kept between calls to reuse its memory; the mixed sound is dropped unless a recorder took
    // it.
    static std::vector<float> scratch;
    mixSilent(d, scratch, frames);
}

bool Audio::startRecording(const std::string& path, std::string& error) {
    Device& d = dev();
    if (!COUNTERSTEER_AL_LOOPBACK) {
        error = "the browser build cannot record its sound (its OpenAL mixes inside the browser)";
        return false;
    }
    if (!live() || !d.silent) {
        error = "sound can only be recorded from the silent device";
        return false;
    }
    stopRecording();
    auto writer = std::make_unique<WavWriter>();
    if (!writer->open(path, kStereo, d.rate, error)) return false;
    d.recorder = std::move(writer);
    hearUnheardClips(d);
    return true;
}

bool Audio::recording() { return dev().recorder != nullptr; }

// Without a running recording it returns the last result again, so calling it twice does no harm.
AudioRecording Audio::stopRecording() {
    Device& d = dev();
    if (!d.recorder) return d.lastRecording;
    AudioRecording r;
    r.path = d.recorder->path().string();
    r.seconds = d.recorder->seconds();
    r.peak = d.recorder->peak();
    r.clippedSamples = d.recorder->clippedSamples();
    // A recording that hit the size limit counts as incomplete even if the file closed well. An
    // error from closing takes precedence over the size message below.
    r.complete = d.recorder->close(r.error) && !d.recorder->full();
    if (d.recorder->full() && r.error.empty()) r.error = r.path + ": the recording reached the 4 GiB a WAV file holds";
    d.recorder.reset();
    d.lastRecording = r;
    return r;
}

const AudioRecording& Audio::lastRecording() { return dev().lastRecording; }

void Audio::setPaused(bool paused) {
    // Sources are told only when the state changes, so a repeated call does not reach them.
    if (dev().paused == paused) return;
    dev().paused = paused;
    AudioSource::applyGlobalPause(paused);
}

bool Audio::paused() { return dev().paused; }

void Audio::setMasterVolume(float volume) {
    dev().masterVolume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
    if (live()) applyListenerGain(dev());
}

float Audio::masterVolume() { return dev().masterVolume; }

int Audio::voicesInUse() { return static_cast<int>(dev().voices.size() - dev().freeVoices.size()); }

// Only stored, never passed to OpenAL, whose own listener stays at the origin because voices are
// placed relative to it.
void Audio::setListenerPose(const Vec3& position, const Quat& rotation) {
    dev().listenerPosition = position;
    dev().listenerRotation = rotation;
}
Vec3 Audio::listenerPosition() { return dev().listenerPosition; }
Quat Audio::listenerRotation() { return dev().listenerRotation; }

namespace audio_detail {

// Hands out a released voice if there is one, otherwise makes a new one up to kMaxVoices. Returns
// 0 when there is none to give. The caller owns the voice until releaseVoice().
VoiceId acquireVoice() {
    Device& d = dev();
    if (!live()) return 0;
    if (!d.freeVoices.empty()) {
        const ALuint v = d.freeVoices.back();
        d.freeVoices.pop_back();
        return v;
    }
    if (static_cast<int>(d.voices.size()) < kMaxVoices) {
        clearErrors();
        ALuint v = 0;
        alGenSources(1, &v);
        if (alGetError() == AL_NO_ERROR && v != 0) {
            d.voices.push_back(v);
            return v;
        }
    }
    // Said once until the device is stopped, since a busy scene could otherwise log it for every
    // dropped sound.
    if (!d.warnedVoices) {
        Log::warning("Audio", "all " + std::to_string(d.voices.size()) + " voices are busy: a sound was dropped");
        d.warnedVoices = true;
    }
    return 0;
}

void releaseVoice(VoiceId v) {
    Device& d = dev();
    if (!live() || v == 0) return;
    alSourceStop(v);
    // Lets go of the clip's buffer, so an idle voice does not keep it in use.
    alSourcei(v, AL_BUFFER, 0);
    // Takes back only voices made here and not already free. A voice listed twice would be given
    // to two sounds at once.
    if (std::find(d.voices.begin(), d.voices.end(), v) != d.voices.end() &&
        std::find(d.freeVoices.begin(), d.freeVoices.end(), v) == d.freeVoices.end())
        d.freeVoices.push_back(v);
}

// Writes all parameters each time, so a reused voice keeps nothing from the sound before it.
void setVoiceParams(VoiceId v, const VoiceParams& p) {
    Device& d = dev();
    if (!live() || v == 0) return;
    alSourcef(v, AL_GAIN, std::isfinite(p.gain) ? std::max(0.0f, p.gain) : 0.0f);
    // OpenAL takes no negative pitch; 0 holds the sound where it is.
    alSourcef(v, AL_PITCH, std::isfinite(p.pitch) ? std::clamp(p.pitch, 0.0f, 255.0f) : 1.0f);
    alSourcei(v, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    alSourcei(v, AL_SOURCE_RELATIVE, AL_TRUE);
    // The game's frame is left-handed (z ahead), OpenAL's right-handed (−z ahead).
    alSource3f(v, AL_POSITION, p.direction.x, p.direction.y, -p.direction.z);
    if (d.hasRadius) {
        // A source at unit distance with radius r spreads over 2·asin(r); r ≥ 1 surrounds the listener.
        const float spread = std::clamp(p.spread, 0.0f, 1.0f);
        alSourcef(v, AL_SOURCE_RADIUS, spread >= 1.0f ? 2.0f : 2.0f * spread);
    }
    if (d.hasDirectChannels) alSourcei(v, AL_DIRECT_CHANNELS_SOFT, p.direct ? AL_TRUE : AL_FALSE);
}

bool startVoice(VoiceId v, const AudioClip& clip, const VoiceParams& p, bool paused) {
    Device& d = dev();
    if (!live() || v == 0) return false;
    // OpenAL does not let the buffer of a playing or paused source be changed.
    alSourceStop(v);
    const ALuint buffer = bufferFor(d, clip);
    if (!buffer) return false;
    alSourcei(v, AL_BUFFER, static_cast<ALint>(buffer));
    // Set before playing, so that the first samples mixed already have the right gain and
    // direction.
    setVoiceParams(v, p);
    alSourcePlay(v);
    // Played and then paused, not left unplayed: pauseVoice() resumes only a paused voice, and
    // voicePlaying() would call an unplayed one finished.
    if (paused) alSourcePause(v);
    return true;
}

void stopVoice(VoiceId v) {
    if (live() && v) alSourceStop(v);
}

// Acts only on the matching state. Playing a stopped voice would bring a finished sound back, and
// playing one that already plays would restart it from the beginning.
void pauseVoice(VoiceId v, bool pause) {
    if (!live() || !v) return;
    ALint state = 0;
    alGetSourcei(v, AL_SOURCE_STATE, &state);
    if (pause && state == AL_PLAYING) alSourcePause(v);
    else if (!pause && state == AL_PAUSED) alSourcePlay(v);
}

// A paused voice still counts as playing; false means that the sound ended, was stopped or never
// began.
bool voicePlaying(VoiceId v) {
    if (!live() || !v) return false;
    ALint state = 0;
    alGetSourcei(v, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
}

// Position within the clip in seconds, so it moves at twice real time at pitch 2 and wraps when
// the clip loops.
float voiceTime(VoiceId v) {
    if (!live() || !v) return 0.0f;
    ALfloat t = 0;
    alGetSourcef(v, AL_SEC_OFFSET, &t);
    return t;
}

std::uint64_t generation() { return dev().generation; }

void releaseClipBuffer(std::uint64_t serial) {
    Device& d = dev();
    if (!live()) return;
    auto it = d.buffers.find(serial);
    if (it == d.buffers.end()) return;
    const ALuint buffer = it->second;
    // A stopped voice may still hold the buffer; OpenAL refuses to delete a buffer in use.
    for (ALuint v : d.voices) {
        ALint held = 0;
        alGetSourcei(v, AL_BUFFER, &held);
        if (static_cast<ALuint>(held) == buffer) {
            alSourceStop(v);
            alSourcei(v, AL_BUFFER, 0);
        }
    }
    alDeleteBuffers(1, &buffer);
    d.buffers.erase(it);
    d.unheardClips.erase(serial);
}

}  // namespace audio_detail

}  // namespace cs
