#pragma once
// Scalar helpers with the game's conventions: angles in degrees, time in seconds.

#include <algorithm>
#include <cmath>

namespace cs {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
inline constexpr float kEpsilon = 1e-6f;

namespace mathf {

[[nodiscard]] inline float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
[[nodiscard]] inline int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
[[nodiscard]] inline float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }
/// Linear interpolation with t clamped to 0..1.
[[nodiscard]] inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
[[nodiscard]] inline float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
/// Where v lies between a and b, clamped to 0..1; 0 when a == b.
[[nodiscard]] float inverseLerp(float a, float b, float v);
[[nodiscard]] inline float sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
[[nodiscard]] inline bool approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8.0f);
}
/// t wrapped into 0..length.
[[nodiscard]] float repeat(float t, float length);
[[nodiscard]] float pingPong(float t, float length);

/// Shortest signed difference from `current` to `target`, in -180..180 degrees.
[[nodiscard]] float deltaAngle(float current, float target);
[[nodiscard]] float lerpAngle(float a, float b, float t);
/// Moves towards target by at most maxDelta (never overshoots; a negative maxDelta moves away).
[[nodiscard]] float moveTowards(float current, float target, float maxDelta);
[[nodiscard]] float moveTowardsAngle(float current, float target, float maxDelta);
/// Wraps an angle into 0..360 degrees.
[[nodiscard]] float wrapAngle360(float degrees);

/// Critically damped smoothing towards `target`: reaches it in roughly `smoothTime` seconds without
/// overshooting. `velocity` is the caller's state, carried from call to call.
[[nodiscard]] float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                               float maxSpeed = INFINITY);
[[nodiscard]] float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime,
                                    float maxSpeed = INFINITY);

}  // namespace mathf
}  // namespace cs
