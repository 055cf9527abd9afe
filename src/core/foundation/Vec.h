/*
 * Provides small value types for 2D and 3D vectors and for colours, with public float components
 * and no shared state. Arithmetic operators return new values, while the compound forms change the
 * object and return it for chaining. Short operations are defined here, many of them constexpr,
 * and those that need a guard against tiny lengths are only declared. Interpolation clamps its
 * factor through mathf unless the name says otherwise.
 */
#pragma once
// Vectors in the game's frame: left-handed, Y up, Z forward, X right; metres unless said.

#include <cmath>

#include "core/foundation/Mathf.h"

namespace cs {

struct Vec2 {
    float x = 0, y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // There is no zero check: under IEEE floats a zero divisor gives infinities or NaN. Use
    // normalized() when the length may be zero.
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    // Compares components exactly, with no tolerance, so two results reached by different
    // arithmetic may differ in the last bit. A vector holding NaN is not even equal to itself.
    constexpr bool operator==(const Vec2&) const = default;

    [[nodiscard]] float magnitude() const { return std::sqrt(x * x + y * y); }
    // Skips the square root, so compare it with a squared limit: (3, 4) gives 25, to be tested
    // against 5 * 5.
    [[nodiscard]] constexpr float sqrMagnitude() const { return x * x + y * y; }
    [[nodiscard]] Vec2 normalized() const;
    [[nodiscard]] static constexpr float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
    [[nodiscard]] static float distance(Vec2 a, Vec2 b) { return (a - b).magnitude(); }
    // The factor is clamped before use, so t = 1.5 gives b and t = -1 gives a.
    [[nodiscard]] static Vec2 lerp(Vec2 a, Vec2 b, float t) { t = mathf::clamp01(t); return a + (b - a) * t; }
    [[nodiscard]] static constexpr Vec2 scale(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
};

// Lets the scalar stand on the left as well, by swapping the operands.
inline constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 down() { return {0, -1, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    static constexpr Vec3 back() { return {0, 0, -1}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
    static constexpr Vec3 left() { return {-1, 0, 0}; }

    constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(const Vec3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vec3& operator-=(const Vec3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    Vec3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
    constexpr bool operator==(const Vec3&) const = default;
    // Index 0 is x, 1 is y and every other value reaches z, so callers keep i within 0..2.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    [[nodiscard]] float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    [[nodiscard]] constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    /// Unit vector in the same direction; zero for a (near) zero vector.
    [[nodiscard]] Vec3 normalized() const;
    // One NaN or infinite component is enough to fail. Input uses this to drop bad accelerometer
    // readings before they are stored.
    [[nodiscard]] bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

    // Equals the product of both lengths and the cosine of the angle between them: positive when
    // they point the same general way, zero when perpendicular.
    [[nodiscard]] static constexpr float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    /// Cross product; with left-handed axes cross(up, forward) is right.
    [[nodiscard]] static constexpr Vec3 cross(const Vec3& a, const Vec3& b) {
        // For up (0, 1, 0) and forward (0, 0, 1) only the first term survives, 1 * 1 - 0 * 0,
        // giving (1, 0, 0). Swapping the arguments flips the sign.
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    [[nodiscard]] static float distance(const Vec3& a, const Vec3& b) { return (a - b).magnitude(); }
    [[nodiscard]] static Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * mathf::clamp01(t); }
    // Extrapolates outside 0..1: from 0 to 10 with t = 1.5 this gives 15, where lerp stops at 10.
    [[nodiscard]] static constexpr Vec3 lerpUnclamped(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
    [[nodiscard]] static constexpr Vec3 scale(const Vec3& a, const Vec3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    // Works per component, so the result may equal neither input: (1, 5, 0) and (2, 3, 4) give (1,
    // 3, 0). fmin returns the other operand when one is NaN.
    [[nodiscard]] static Vec3 min(const Vec3& a, const Vec3& b) { return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)}; }
    [[nodiscard]] static Vec3 max(const Vec3& a, const Vec3& b) { return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)}; }
    // The part of v along onNormal, which need not be unit length because the result is divided by
    // its squared length. A near-zero onNormal gives zero.
    [[nodiscard]] static Vec3 project(const Vec3& v, const Vec3& onNormal);
    // What is left of v once its part along the normal is removed. With a near-zero normal nothing
    // is removed and v comes back whole.
    [[nodiscard]] static Vec3 projectOnPlane(const Vec3& v, const Vec3& planeNormal);
    /// Unsigned angle between two vectors in degrees, 0..180.
    [[nodiscard]] static float angle(const Vec3& from, const Vec3& to);
    /// Angle from `from` to `to` in degrees, signed by the rotation's sense about `axis` (-180..180).
    [[nodiscard]] static float signedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);
    // Pass a distance per call, such as speed times frame time. A negative maxDistance moves away
    // from the target.
    [[nodiscard]] static Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDistance);
    [[nodiscard]] static Vec3 clampMagnitude(const Vec3& v, float maxLength);
    // velocity is both input and output: keep one per followed value and pass it back on each
    // call, or the motion loses its momentum. The default maxSpeed is infinite, which skips the
    // limit.
    [[nodiscard]] static Vec3 smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
                                         float deltaTime, float maxSpeed = INFINITY);
};

inline constexpr Vec3 operator*(float s, const Vec3& v) { return v * s; }

/// Linear RGBA colour, channels 0..1 (values above 1 are allowed for emission).
struct Color {
    // Alpha starts at 1, so a default colour is opaque black, unlike clear(), whose alpha is 0.
    float r = 0, g = 0, b = 0, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }

    // Alpha is scaled along with the colour. To change brightness alone, follow with withAlpha(a).
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr bool operator==(const Color&) const = default;
    [[nodiscard]] static Color lerp(const Color& a, const Color& b, float t) {
        t = mathf::clamp01(t);
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
    [[nodiscard]] constexpr Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
};

}  // namespace cs
