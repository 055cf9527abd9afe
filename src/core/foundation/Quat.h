#pragma once
// Rotations. Euler angles are degrees (x pitch, y yaw, z roll) composed as yaw · pitch · roll, so
// roll is applied first; angles read back lie in 0..360.

#include "core/foundation/Vec.h"

namespace cs {

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quat identity() { return {0, 0, 0, 1}; }
    [[nodiscard]] static Quat euler(float pitch, float yaw, float roll);
    [[nodiscard]] static Quat euler(const Vec3& degrees) { return euler(degrees.x, degrees.y, degrees.z); }
    [[nodiscard]] static Quat angleAxis(float degrees, const Vec3& axis);
    /// Rotation that turns `from` onto `to` by the shortest arc.
    [[nodiscard]] static Quat fromToRotation(const Vec3& from, const Vec3& to);
    /// Rotation whose forward (+Z) is `forward` and whose up is as close to `up` as possible.
    /// A zero forward gives the identity.
    [[nodiscard]] static Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3::up());
    [[nodiscard]] static Quat slerp(const Quat& a, const Quat& b, float t);
    [[nodiscard]] static Quat slerpUnclamped(const Quat& a, Quat b, float t);
    /// Normalised linear interpolation along the shorter arc.
    [[nodiscard]] static Quat lerp(const Quat& a, Quat b, float t);
    [[nodiscard]] static Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees);
    [[nodiscard]] static float angle(const Quat& a, const Quat& b);
    [[nodiscard]] static constexpr float dot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

    [[nodiscard]] Quat inverse() const;
    [[nodiscard]] Quat normalized() const;
    /// Euler angles in degrees, each in 0..360, such that euler(result) == *this.
    [[nodiscard]] Vec3 eulerAngles() const;
    [[nodiscard]] bool isFinite() const;

    [[nodiscard]] Quat operator*(const Quat& o) const;
    [[nodiscard]] Vec3 operator*(const Vec3& v) const;
    constexpr bool operator==(const Quat&) const = default;
};

}  // namespace cs
