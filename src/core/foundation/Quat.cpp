/*
 * Builds, combines, interpolates and decomposes rotations stored as quaternions. The builders
 * return unit quaternions for finite input or fall back to the identity when a direction has no
 * length. Interpolation and vector rotation rely on unit length without checking it, so scaled
 * values need normalized() first. Since q and -q are the same rotation, the blending and angle
 * code uses the sign of the dot product to stay on the shorter arc.
 */
#include "Quat.h"

#include <cmath>

namespace cs {

Quat Quat::euler(float pitch, float yaw, float roll) {
    const Quat qx = angleAxis(pitch, Vec3::right());
    const Quat qy = angleAxis(yaw, Vec3::up());
    const Quat qz = angleAxis(roll, Vec3::forward());
    // The rightmost factor acts first, so roll is applied, then pitch, then yaw. eulerAngles
    // assumes this same order, and the two must change together.
    return qy * qx * qz;
}

Quat Quat::angleAxis(float degrees, const Vec3& axis) {
    const Vec3 n = axis.normalized();
    if (n.sqrMagnitude() == 0.0f) return identity();
    // A quaternion stores the sine and cosine of half the angle: a 90 degree turn uses 45 degrees,
    // giving about 0.707 for both.
    const float half = degrees * kDeg2Rad * 0.5f;
    const float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::fromToRotation(const Vec3& from, const Vec3& to) {
    const Vec3 a = from.normalized(), b = to.normalized();
    if (a.sqrMagnitude() == 0.0f || b.sqrMagnitude() == 0.0f) return identity();
    const float d = Vec3::dot(a, b);
    // Near a dot product of -1 both the cross product and 1 + d vanish, so the general formula
    // below would have no usable axis.
    if (d < -0.999999f) {
        // Opposite vectors: turn half a circle about any axis perpendicular to `from`.
        Vec3 axis = Vec3::cross(Vec3::right(), a);
        // `from` lies along the right axis, so the first cross product is almost zero; up is then
        // certain to be perpendicular enough.
        if (axis.sqrMagnitude() < 1e-6f) axis = Vec3::cross(Vec3::up(), a);
        return angleAxis(180.0f, axis);
    }
    const Vec3 c = Vec3::cross(a, b);
    // The cross product has length sin(angle) and 1 + d is 1 + cos(angle); normalising that pair
    // yields the half-angle sine and cosine. At 90 degrees the lengths are 1 and 1, which become
    // 0.707 and 0.707.
    return Quat{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quat Quat::lookRotation(const Vec3& forward, const Vec3& up) {
    const Vec3 f = forward.normalized();
    if (f.sqrMagnitude() == 0.0f) return identity();
    Vec3 r = Vec3::cross(up, f).normalized();
    if (r.sqrMagnitude() == 0.0f) {
        // Up parallel to forward: any right vector perpendicular to forward will do.
        r = Vec3::cross(std::fabs(f.y) < 0.9f ? Vec3::up() : Vec3::forward(), f).normalized();
    }
    // f and r are perpendicular unit vectors, so u needs no normalising. It replaces the caller's
    // up, which need not be perpendicular to forward.
    const Vec3 u = Vec3::cross(f, r);
    // Columns r, u, f form the rotation matrix.
    const float m00 = r.x, m01 = u.x, m02 = f.x;
    const float m10 = r.y, m11 = u.y, m12 = f.y;
    const float m20 = r.z, m21 = u.z, m22 = f.z;
    const float trace = m00 + m11 + m22;
    Quat q;
    // Each branch first extracts a component that is large enough to divide by; s is four times
    // that component. For the identity matrix the trace is 3, s is 4 and w is 1. Using one branch
    // for every rotation would divide by nearly zero for some of them.
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Quat Quat::slerp(const Quat& a, const Quat& b, float t) { return slerpUnclamped(a, b, mathf::clamp01(t)); }

Quat Quat::slerpUnclamped(const Quat& a, Quat b, float t) {
    float d = dot(a, b);
    // Negating b keeps its rotation but picks the shorter way round.
    if (d < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // For almost equal rotations sin(theta) approaches zero and the weights below would lose
    // precision or divide by zero. A normalised straight blend is practically the same there.
    if (d > 0.9995f) {
        return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
            .normalized();
    }
    const float theta = std::acos(mathf::clamp(d, -1.0f, 1.0f));
    const float s = std::sin(theta);
    const float wa = std::sin((1.0f - t) * theta) / s;
    const float wb = std::sin(t * theta) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

Quat Quat::lerp(const Quat& a, Quat b, float t) {
    t = mathf::clamp01(t);
    if (dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .normalized();
}

float Quat::angle(const Quat& a, const Quat& b) {
    // The absolute value treats q and -q as equal, and the cap keeps rounding from pushing acos
    // out of its domain. The dot product is the cosine of half the angle, hence the doubling
    // below.
    const float d = std::fmin(std::fabs(dot(a, b)), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * kRad2Deg;
}

Quat Quat::rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    const float a = angle(from, to);
    // Also avoids dividing by a zero angle.
    if (a == 0.0f) return to;
    // The fraction of the arc to cover: 90 degrees apart with a limit of 30 gives t = 1/3. The cap
    // at 1 stops at `to`, while a negative limit turns away from it.
    return slerpUnclamped(from, to, std::fmin(1.0f, maxDegrees / a));
}

Quat Quat::inverse() const {
    const float n = x * x + y * y + z * z + w * w;
    if (n < 1e-12f) return identity();
    // Dividing the conjugate by the squared length gives a true inverse even when the quaternion
    // is not unit length.
    return {-x / n, -y / n, -z / n, w / n};
}

Quat Quat::normalized() const {
    const float n = std::sqrt(x * x + y * y + z * z + w * w);
    if (n < 1e-12f) return identity();
    return {x / n, y / n, z / n, w / n};
}

Vec3 Quat::eulerAngles() const {
    // R = Ry · Rx · Rz; read pitch from R12, yaw from R02/R22 and roll from R10/R11.
    const Quat q = normalized();
    const float r02 = 2.0f * (q.x * q.z + q.w * q.y);
    const float r12 = 2.0f * (q.y * q.z - q.w * q.x);
    const float r22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
    const float r10 = 2.0f * (q.x * q.y + q.w * q.z);
    const float r11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
    // Rounding can carry the value just past 1, where asin would return NaN.
    const float sinPitch = mathf::clamp(-r12, -1.0f, 1.0f);
    float pitch, yaw, roll;
    if (std::fabs(sinPitch) > 0.99999f) {
        // Looking straight up or down: yaw and roll share an axis, so put it all in yaw.
        const float r00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
        const float r20 = 2.0f * (q.x * q.z - q.w * q.y);
        pitch = std::copysign(90.0f, sinPitch);
        // Only the combined turn can be recovered: euler(90, 50, 20) reads back as about (90, 30,
        // 0), the same rotation with different angles.
        yaw = std::atan2(-r20, r00) * kRad2Deg;
        roll = 0.0f;
    } else {
        pitch = std::asin(sinPitch) * kRad2Deg;
        yaw = std::atan2(r02, r22) * kRad2Deg;
        roll = std::atan2(r10, r11) * kRad2Deg;
    }
    // asin and atan2 give signed angles, so a pitch of -30 is returned as 330.
    return {mathf::wrapAngle360(pitch), mathf::wrapAngle360(yaw), mathf::wrapAngle360(roll)};
}

bool Quat::isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w); }

// The product is not commutative: a * b applies b first, then a.
Quat Quat::operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y,
            w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w,
            w * o.w - x * o.x - y * o.y - z * o.z};
}

Vec3 Quat::operator*(const Vec3& v) const {
    // v' = v + 2w(q×v) + 2 q×(q×v)
    const Vec3 q{x, y, z};
    // Two cross products replace the full q * v * inverse product; the shortcut holds only for a
    // unit quaternion.
    const Vec3 t = Vec3::cross(q, v) * 2.0f;
    return v + t * w + Vec3::cross(q, t);
}

}  // namespace cs
