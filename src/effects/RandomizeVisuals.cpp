/*
 * Calls the child's randomizeVisuals on a timer checked every frame, and does nothing when no
 * CarSetup was found at start.
 */
#include "effects/RandomizeVisuals.h"

#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"
#include "garage/CarSetup.h"

namespace cs {

namespace {
constexpr float kFirstDelay = 1.0f;  // s after start
constexpr float kInterval = 0.2f;    // s between looks
}  // namespace

void RandomizeVisuals::describe(Fields<RandomizeVisuals>&) {}

void RandomizeVisuals::OnStart() {
    randomizeTime = Time::time() + kFirstDelay;
    cs = getComponentInChildren<CarSetup>(true);
}

void RandomizeVisuals::OnFrame() {
    if (randomizeTime > Time::time() || !cs) return;
    // Counted from the current frame, so a long frame causes one repaint, not a burst.
    randomizeTime = Time::time() + kInterval;
    cs->randomizeVisuals();
}

}  // namespace cs
