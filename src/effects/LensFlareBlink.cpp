/*
 * Two kinds of flicker switch the same lights object: a forced one stepped by OnPhysicsStep, and a
 * timed sequence that blinkLights or the camera test starts. blinkAnimationStarted keeps a second
 * sequence from starting while one runs. nextBlinkTime has two uses: the next switch while forced,
 * otherwise the earliest time for the next self-started flicker.
 */
#include "effects/LensFlareBlink.h"

#include "core/foundation/Random.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"
#include "effects/FlareGeometry.h"

namespace cs {

namespace {
// Each flicker state lasts this long, s.
constexpr float kFlickerMin = 0.03f;
constexpr float kFlickerMax = 0.06f;
// The flicker the lights start by themselves: its length, the pause before the next one, and
// from where the camera has to see the lights (m horizontally, degrees off their forward axis).
constexpr float kSelfBlinkLength = 10.0f;
constexpr float kSelfBlinkPause = 30.0f;
constexpr float kSelfBlinkNear = 50.0f;
constexpr float kSelfBlinkFar = 150.0f;
constexpr float kSelfBlinkCone = 30.0f;
}  // namespace

void LensFlareBlink::describe(Fields<LensFlareBlink>& f) {
    f.add("blinkAnimation", &LensFlareBlink::blinkAnimation);
    f.add("lightsParent", &LensFlareBlink::lightsParent);
}

void LensFlareBlink::OnStart() {
    blinkAnimationStarted = false;
    forceBlink = false;
    nextBlinkTime = 0;
}

void LensFlareBlink::OnPhysicsStep() {
    const float now = Time::time();
    if (forceBlink) {
        if (nextBlinkTime <= now) {
            nextBlinkTime = now + Random::range(kFlickerMin, kFlickerMax);
            invertLights();
        }
        // Leaving here keeps the camera test from starting a new sequence during a forced flicker.
        return;
    }
    if (!blinkAnimation || nextBlinkTime >= now || blinkAnimationStarted) return;
    const FlareView view = flareView(transform());
    if (!view.hasCamera) return;
    if (view.distance > kSelfBlinkNear && view.distance < kSelfBlinkFar && view.angle < kSelfBlinkCone) {
        blinkAnimationStarted = true;
        startSequence(blinkSequence(kSelfBlinkLength));
        // The pause counts from the flicker's start: begun at 100 s, the next waits until after
        // 130 s.
        nextBlinkTime = now + kSelfBlinkPause;
    }
}

bool LensFlareBlink::toggleBlink() {
    forceBlink = !forceBlink;
    // Also runs when the flicker starts, so its first switch turns the lights off.
    setLights(true);
    return forceBlink;
}

void LensFlareBlink::stopBlink() {
    forceBlink = false;
    nextBlinkTime = 0;
    setLights(true);
}

void LensFlareBlink::blinkLights(float dur) {
    if (blinkAnimationStarted) return;
    // Set before the start because the sequence clears it at its end.
    blinkAnimationStarted = true;
    startSequence(blinkSequence(dur));
}

bool LensFlareBlink::lightsOn() const {
    return lightsParent && lightsParent->activeSelf();
}

Sequence LensFlareBlink::blinkSequence(float length) {
    float elapsed = 0;
    while (elapsed < length) {
        elapsed += Time::deltaTime();
        invertLights();
        const float pause = Random::range(kFlickerMin, kFlickerMax);
        co_await wait(pause);
        // The random pause is added to the frame time already counted, so the length is
        // approximate and the last pause may overrun it.
        elapsed += pause;
    }
    // An odd number of switches would otherwise leave the lights off.
    setLights(true);
    blinkAnimationStarted = false;
}

void LensFlareBlink::setLights(bool on) {
    if (lightsParent) lightsParent->setActive(on);
}

void LensFlareBlink::invertLights() {
    if (lightsParent) lightsParent->setActive(!lightsParent->activeSelf());
}

}  // namespace cs
