/*
 * Holds the vector maths too long for the header. The functions depend only on their arguments;
 * smoothDamp alone also writes back, through the caller's velocity. Those that divide by a length
 * test it first, so degenerate input gives zero, the target or the unchanged vector instead of
 * NaN.
 */
#include "Vec.h"

namespace cs {

Vec2 Vec2::normalized() const {
    const float m = magnitude();
    return m > 1e-5f ? *this / m : Vec2{};
}

Vec3 Vec3::normalized() const {
    const float m = magnitude();
    return m > 1e-5f ? *this / m : Vec3{};
}

Vec3 Vec3::project(const Vec3& v, const Vec3& onNormal) {
    const float sq = onNormal.sqrMagnitude();
    if (sq < kEpsilon * kEpsilon) return {};
    return onNormal * (dot(v, onNormal) / sq);
}

Vec3 Vec3::projectOnPlane(const Vec3& v, const Vec3& planeNormal) { return v - project(v, planeNormal); }

float Vec3::angle(const Vec3& from, const Vec3& to) {
    const float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the cosine just past 1, where acos returns NaN, hence the clamp.
    return std::acos(mathf::clamp(dot(from, to) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

float Vec3::signedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
    const float a = angle(from, to);
    // With axis up, forward to right gives +90, since cross(forward, right) is up.
    return dot(axis, cross(from, to)) < 0.0f ? -a : a;
}

Vec3 Vec3::moveTowards(const Vec3& current, const Vec3& target, float maxDistance) {
    const Vec3 d = target - current;
    const float dist = d.magnitude();
    // A step that would reach or pass the target lands exactly on it.
    if (dist <= maxDistance || dist == 0.0f) return target;
    return current + d / dist * maxDistance;
}

Vec3 Vec3::clampMagnitude(const Vec3& v, float maxLength) {
    const float sq = v.sqrMagnitude();
    if (sq <= maxLength * maxLength) return v;
    return v / std::sqrt(sq) * maxLength;
}

Vec3 Vec3::smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float deltaTime,
                      float maxSpeed) {
    // Per axis, with the speed limit applied to the whole vector's change so it stays isotropic.
    Vec3 goal = target;
    // The goal is pulled in, not the speed: maxSpeed 10 with smoothTime 0.3 keeps it within 3 of
    // current.
    if (std::isfinite(maxSpeed)) goal = current + clampMagnitude(target - current, maxSpeed * std::max(smoothTime, 0.0001f));
    return {mathf::smoothDamp(current.x, goal.x, velocity.x, smoothTime, deltaTime),
            mathf::smoothDamp(current.y, goal.y, velocity.y, smoothTime, deltaTime),
            mathf::smoothDamp(current.z, goal.z, velocity.z, smoothTime, deltaTime)};
}

}  // namespace cs
