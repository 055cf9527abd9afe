#pragma once
// Private to the audio layer: the per-scene hook that moves the listener, updates every source and
// keeps the silent device's clock running, once a frame after the late frame tick.

#include "core/scene/Scene.h"

namespace cs::audio_detail {

class AudioSystem final : public SceneSystem {
public:
    void lateFrame() override;
};

}  // namespace cs::audio_detail
