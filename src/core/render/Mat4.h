#pragma once
// 4×4 matrices for rendering, column-major (m[column * 4 + row]) as the GPU takes them. Points are
// columns: world = M * local. View space is the game's own: x right, y up, z forward (left-handed).

#include "core/foundation/Quat.h"
#include "core/foundation/Vec.h"

namespace cs {

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    [[nodiscard]] static Mat4 identity() { return {}; }
    [[nodiscard]] static Mat4 translation(const Vec3& t);
    [[nodiscard]] static Mat4 rotation(const Quat& q);
    [[nodiscard]] static Mat4 scale(const Vec3& s);
    /// Translation · rotation · scale.
    [[nodiscard]] static Mat4 trs(const Vec3& t, const Quat& r, const Vec3& s);
    /// World → view for a camera with these axes at `eye` (the axes may form a mirrored basis, as
    /// cube-map faces need).
    [[nodiscard]] static Mat4 view(const Vec3& eye, const Vec3& right, const Vec3& up, const Vec3& forward);
    /// World → view for a camera at `position` turned by `rotation`.
    [[nodiscard]] static Mat4 view(const Vec3& position, const Quat& rotation);
    /// View → clip with depth −1 at `near` and +1 at `far`; vertical field of view in degrees.
    [[nodiscard]] static Mat4 perspective(float fovYDegrees, float aspect, float near, float far);
    [[nodiscard]] static Mat4 orthographic(float left, float right, float bottom, float top, float near, float far);

    [[nodiscard]] float& at(int row, int col) { return m[col * 4 + row]; }
    [[nodiscard]] float at(int row, int col) const { return m[col * 4 + row]; }
    [[nodiscard]] Mat4 operator*(const Mat4& o) const;
    [[nodiscard]] Vec3 transformPoint(const Vec3& p) const;
    /// Homogeneous transform; returns w through `w`.
    [[nodiscard]] Vec3 transformPoint(const Vec3& p, float& w) const;
    [[nodiscard]] Vec3 transformDirection(const Vec3& d) const;
    [[nodiscard]] Mat4 inverse() const;
    [[nodiscard]] Mat4 transposed() const;
};

/// An axis-aligned box.
struct Bounds {
    Vec3 min{0, 0, 0};
    Vec3 max{0, 0, 0};
    [[nodiscard]] Vec3 center() const { return (min + max) * 0.5f; }
    [[nodiscard]] Vec3 extents() const { return (max - min) * 0.5f; }
    void encapsulate(const Vec3& p) { min = Vec3::min(min, p); max = Vec3::max(max, p); }
    /// The box around this one after `m`.
    [[nodiscard]] Bounds transformed(const Mat4& m) const;
};

/// The six planes of a view-projection; tells whether a box may be visible.
struct Frustum {
    float planes[6][4];
    explicit Frustum(const Mat4& viewProjection);
    [[nodiscard]] bool intersects(const Bounds& b) const;
};

}  // namespace cs
