/*
 * Recomputes a flare's brightness every physics step from the value stored at start, so the
 * dimming does not build up from step to step. Without a camera the last brightness stays.
 */
#include "effects/LensFlareBlock.h"

#include "core/foundation/Mathf.h"
#include "core/render/LensFlare.h"
#include "core/scene/SceneObject.h"
#include "effects/FlareGeometry.h"

namespace cs {

namespace {
constexpr float kFadePerMetre = 0.005f;  // brightness lost per metre of horizontal distance
constexpr float kHiddenFrom = 110.0f;    // degrees off the forward axis: seen from behind
}  // namespace

void LensFlareBlock::describe(Fields<LensFlareBlock>&) {}

void LensFlareBlock::OnStart() {
    lensFlare = getComponent<LensFlare>();
    if (lensFlare) defaultBrightess = lensFlare->brightness;
}

float LensFlareBlock::brightnessFor(float defaultBrightness, float distance, float angle) {
    if (angle >= kHiddenFrom) return 0;
    // A default of 1 seen from 60 m gives 1 - 0.3 = 0.7; the lower bound keeps far flares from
    // going negative.
    return mathf::clamp(defaultBrightness - kFadePerMetre * distance, 0.0f, defaultBrightness);
}

void LensFlareBlock::OnPhysicsStep() {
    if (!lensFlare) return;
    const FlareView view = flareView(transform());
    if (!view.hasCamera) return;
    lensFlare->brightness = brightnessFor(defaultBrightess, view.distance, view.angle);
}

}  // namespace cs
