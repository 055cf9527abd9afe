/*
 * Runs a shake as a deadline in game time. shakeCamera sets the deadline and keeps the rotation to
 * return to; OnFrame compares the deadline with the clock and jitters, restores or does nothing.
 */
#include "camera/CameraShake.h"

#include "core/foundation/Random.h"
#include "core/scene/Time.h"
#include "core/scene/Transform.h"
#include "settings/AccessOptions.h"

namespace cs {

void CameraShake::describe(Fields<CameraShake>&) {}

void CameraShake::OnStart() { shakeDuration = Time::time(); }

void CameraShake::shakeCamera(float duration, float amount) {
    shakeDuration = Time::time() + duration;
    shakeAmount = amount;
    defaultRotation = transform().localRotation();
}

void CameraShake::OnFrame() {
    const float now = Time::time();
    // Reduced motion: a shake holds the rotation it began with, and ends on time.
    if (shakeDuration > now + 0.1f && AccessOptions::reducedMotion()) {
        transform().setLocalRotation(defaultRotation);
    } else if (shakeDuration > now + 0.1f) {
        const Vec3 r = Random::insideUnitSphere();
        transform().setLocalEulerAngles({r.x * shakeAmount, r.y * shakeAmount, 0});
    } else if (shakeDuration > now) {
        transform().setLocalRotation(defaultRotation);
        // Ends the shake here, so the rotation is restored once and later frames leave it alone.
        shakeDuration = now;
    }
}

}  // namespace cs
