#pragma once
// Dims a light flare with the camera's distance (it is gone 200 m away at the default brightness
// of 1) and hides it when the camera is 110° or more off the light's forward axis, behind it.

#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class LensFlare;

class LensFlareBlock : public Component {
public:
    static void describe(Fields<LensFlareBlock>& f);

    void OnStart() override;
    void OnPhysicsStep() override;

    /// The brightness for a camera `distance` m away (horizontally), `angle` degrees off the axis.
    [[nodiscard]] static float brightnessFor(float defaultBrightness, float distance, float angle);

private:
    LensFlare* lensFlare = nullptr;
    float defaultBrightess = 1;  // the flare's authored brightness
};

}  // namespace cs
