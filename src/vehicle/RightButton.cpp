/*
 * Turns the held state into a steering amount on each physics step and shows that state on the
 * button each frame.
 */
#include "vehicle/RightButton.h"

#include "core/foundation/Mathf.h"
#include "core/scene/Time.h"
#include "core/scene/Transform.h"

namespace cs {

void RightButton::describe(Fields<RightButton>&) {}

void RightButton::OnPhysicsStep() {
    const float dt = Time::deltaTime();
    if (isTurning) right += dt;
    else right = mathf::clamp(right - 0.5f * dt, 0.0f, 1.0f);
}

void RightButton::OnFrame() { showHeld(transform(), isTurning); }

}  // namespace cs
