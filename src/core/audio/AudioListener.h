#pragma once
// The ears of the scene, usually on the main camera: every 3D sound is heard from this object's
// position and orientation. With several enabled, the one enabled last hears (and a warning says so);
// with none, the listener stays where the last one was (the origin at first).

#include "core/scene/Component.h"

namespace cs {

class AudioListener : public Component {
public:
    ~AudioListener() override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    /// The listener that hears, or nullptr.
    [[nodiscard]] static AudioListener* active();
};

}  // namespace cs
