#pragma once
// Private to the audio layer: mixer voices (OpenAL sources) and clip buffers behind plain handles,
// so that AudioSource needs no OpenAL header.

#include <cstdint>

#include "core/foundation/Vec.h"

namespace cs {
class AudioClip;
}

namespace cs::audio_detail {

/// An OpenAL source name; 0 is none.
using VoiceId = unsigned;

struct VoiceParams {
    float gain = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    /// Unit direction from the listener in the listener's frame (x right, y up, z ahead), or zero
    /// for a centred, unpanned sound.
    Vec3 direction;
    /// 0 a point, 1 all around the listener (how far a partly spatial sound is spread).
    float spread = 0.0f;
    /// A stereo clip played 2D: its channels go straight to the speakers.
    bool direct = false;
};

/// A free voice, or 0 when none is left or there is no device.
[[nodiscard]] VoiceId acquireVoice();
void releaseVoice(VoiceId voice);
/// Stops the voice, gives it the clip and the parameters and starts it (left paused when asked).
bool startVoice(VoiceId voice, const AudioClip& clip, const VoiceParams& params, bool paused);
void setVoiceParams(VoiceId voice, const VoiceParams& params);
void stopVoice(VoiceId voice);
void pauseVoice(VoiceId voice, bool pause);
/// Playing or paused (a stopped voice, or one that reached the end of its clip, is not).
[[nodiscard]] bool voicePlaying(VoiceId voice);
/// Seconds into the clip.
[[nodiscard]] float voiceTime(VoiceId voice);
/// Changes whenever the device starts or stops: voices of an older generation are gone.
[[nodiscard]] std::uint64_t generation();
/// The clip of this serial is going away: its buffer (if uploaded) is deleted.
void releaseClipBuffer(std::uint64_t serial);

}  // namespace cs::audio_detail
