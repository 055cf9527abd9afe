/*
 * Implements the scalar helpers for wrapping, stepping and smoothing. The angle versions reduce to
 * the plain ones: deltaAngle uses repeat to find the shortest turn, and the others add that turn
 * to the current angle. Their results are therefore not wrapped and may leave 0..360. The only
 * state is the velocity that smoothDamp's caller passes in.
 */
#include "Mathf.h"

namespace cs::mathf {

float inverseLerp(float a, float b, float v) {
    if (a == b) return 0.0f;
    return clamp01((v - a) / (b - a));
}

float repeat(float t, float length) {
    if (length <= 0.0f) return 0.0f;
    // floor makes negative input wrap upwards: t = -30, length = 360 gives -30 + 360 = 330. The
    // clamp catches rounding past either end.
    return clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float pingPong(float t, float length) {
    t = repeat(t, length * 2.0f);
    // Folds a double-length cycle into a triangle wave: t = 5, length = 3 gives 3 - |5 - 3| = 1.
    return length - std::fabs(t - length);
}

float deltaAngle(float current, float target) {
    float d = repeat(target - current, 360.0f);
    // From 10 to 350 the wrapped difference is 340, which becomes -20. Exactly 180 stays positive.
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }

float moveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + sign(target - current) * maxDelta;
}

float moveTowardsAngle(float current, float target, float maxDelta) {
    float d = deltaAngle(current, target);
    if (-maxDelta < d && d < maxDelta) return target;
    return moveTowards(current, current + d, maxDelta);
}

float wrapAngle360(float degrees) {
    float a = std::fmod(degrees, 360.0f);
    if (a < 0.0f) a += 360.0f;
    if (a >= 360.0f) a -= 360.0f;  // fmod of a tiny negative can round up to 360
    return a;
}

float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime, float maxSpeed) {
    // The critically damped spring of Game Programming Gems 4 (ch. 1.10), with exp(-x) replaced by
    // its Padé-style approximation; exact enough for any frame delta the loop produces.
    smoothTime = std::max(0.0001f, smoothTime);
    // velocity is left untouched here, and the division by deltaTime further down never sees zero.
    if (deltaTime <= 0.0f) return current;
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float originalTarget = target;
    // Limiting the distance the spring sees limits its speed. With the default infinite maxSpeed
    // the clamp changes nothing.
    const float maxChange = maxSpeed * smoothTime;
    const float change = clamp(current - target, -maxChange, maxChange);
    target = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never overshoot the target.
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        output = originalTarget;
        velocity = (output - originalTarget) / deltaTime;
    }
    return output;
}

float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime,
                      float maxSpeed) {
    // Moves the target to the equivalent angle nearest current, so 350 towards 10 aims at 370 and
    // does not swing back through 180.
    target = current + deltaAngle(current, target);
    return smoothDamp(current, target, velocity, smoothTime, deltaTime, maxSpeed);
}

}  // namespace cs::mathf
