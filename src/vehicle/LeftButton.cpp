#include "vehicle/LeftButton.h"

#include "core/foundation/Mathf.h"
#include "core/scene/Time.h"
#include "core/scene/Transform.h"

namespace cs {

void LeftButton::describe(Fields<LeftButton>&) {}

void LeftButton::OnPhysicsStep() {
    const float dt = Time::deltaTime();
    // Held: the turn keeps building (past full lock, so a held button keeps winning over the drift
    // assistance); let go: back inside −1 at once, then home at half a unit per second.
    if (isTurning) left -= dt;
    else left = mathf::clamp(left + 0.5f * dt, -1.0f, 0.0f);
}

void LeftButton::OnFrame() { showHeld(transform(), isTurning); }

}  // namespace cs
