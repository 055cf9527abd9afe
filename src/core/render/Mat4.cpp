/*
 * Builds and combines the matrices that carry points from local space to clip space, and tests
 * boxes against the visible volume. A new Mat4 starts as the identity, so the builders write only
 * the elements that differ. Products apply the right-hand matrix first, so a view-projection is
 * projection * view. Frustum takes its planes from such a product, and Bounds::transformed
 * supplies boxes in the space that product starts from.
 */
#include "Mat4.h"

#include <cmath>

namespace cs {

Mat4 Mat4::translation(const Vec3& t) {
    Mat4 r;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

Mat4 Mat4::rotation(const Quat& q) {
    // The columns of a rotation matrix are the images of the three axes, so rotating each axis
    // gives the matrix directly.
    const Vec3 x = q * Vec3::right(), y = q * Vec3::up(), z = q * Vec3::forward();
    Mat4 r;
    r.m[0] = x.x; r.m[1] = x.y; r.m[2] = x.z;
    r.m[4] = y.x; r.m[5] = y.y; r.m[6] = y.z;
    r.m[8] = z.x; r.m[9] = z.y; r.m[10] = z.z;
    return r;
}

Mat4 Mat4::scale(const Vec3& s) {
    Mat4 r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
}

Mat4 Mat4::trs(const Vec3& t, const Quat& q, const Vec3& s) {
    Mat4 r = rotation(q);
    for (int i = 0; i < 3; ++i) {
        // Scaling whole columns gives rotation * scale without a full product. The scale therefore
        // acts along the local axes, before the rotation.
        r.m[i] *= s.x;
        r.m[4 + i] *= s.y;
        r.m[8 + i] *= s.z;
    }
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

Mat4 Mat4::view(const Vec3& eye, const Vec3& right, const Vec3& up, const Vec3& forward) {
    Mat4 v;
    const Vec3 rows[3] = {right, up, forward};
    for (int r = 0; r < 3; ++r) {
        v.at(r, 0) = rows[r].x;
        v.at(r, 1) = rows[r].y;
        v.at(r, 2) = rows[r].z;
        // Moves the eye to the origin, measured along each axis. Using the axes as rows inverts
        // the rotation only if they are perpendicular unit vectors.
        v.at(r, 3) = -Vec3::dot(rows[r], eye);
    }
    return v;
}

Mat4 Mat4::view(const Vec3& position, const Quat& q) {
    return view(position, q * Vec3::right(), q * Vec3::up(), q * Vec3::forward());
}

Mat4 Mat4::perspective(float fovYDegrees, float aspect, float near, float far) {
    const float f = 1.0f / std::tan(fovYDegrees * kDeg2Rad * 0.5f);
    Mat4 p;
    p.m[0] = f / aspect;
    p.m[5] = f;
    // Together with m[14] this maps depth after the divide by w: near 1 and far 3 give 2 and -3,
    // so z 1 becomes -1 / 1 = -1 and z 3 becomes 3 / 3 = 1. near and far must differ.
    p.m[10] = (far + near) / (far - near);
    p.m[11] = 1.0f;  // w = view z: the camera looks along +z
    p.m[14] = -2.0f * far * near / (far - near);
    p.m[15] = 0.0f;
    return p;
}

Mat4 Mat4::orthographic(float left, float right, float bottom, float top, float near, float far) {
    Mat4 p;
    p.m[0] = 2.0f / (right - left);
    p.m[5] = 2.0f / (top - bottom);
    p.m[10] = 2.0f / (far - near);
    // Shifts the middle of the range to zero: left 0 and right 10 give scale 0.2 and offset -1, so
    // x 0 lands on -1 and x 10 on 1. w stays 1.
    p.m[12] = -(right + left) / (right - left);
    p.m[13] = -(top + bottom) / (top - bottom);
    p.m[14] = -(far + near) / (far - near);
    return p;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
            r.at(row, c) = s;
        }
    return r;
}

Vec3 Mat4::transformPoint(const Vec3& p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vec3 Mat4::transformPoint(const Vec3& p, float& w) const {
    // The returned point is not divided by w; the caller does that after checking for a w near
    // zero.
    w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    return transformPoint(p);
}

// Leaves out the translation but keeps any scale, so a unit vector may come back with another
// length.
Vec3 Mat4::transformDirection(const Vec3& d) const {
    return {m[0] * d.x + m[4] * d.y + m[8] * d.z, m[1] * d.x + m[5] * d.y + m[9] * d.z, m[2] * d.x + m[6] * d.y + m[10] * d.z};
}

Mat4 Mat4::transposed() const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) r.at(row, c) = at(c, row);
    return r;
}

Mat4 Mat4::inverse() const {
    // Cofactor expansion (the classic 4×4 inverse); a singular matrix gives the identity.
    const float* a = m;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expands along the first column of the input, reusing four cofactors already computed above.
    const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Mat4 r;
    // r is still the identity here, so a caller cannot tell a singular input from an identity one
    // by the result.
    if (std::fabs(det) < 1e-20f) return r;
    const float s = 1.0f / det;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] * s;
    return r;
}

Bounds Bounds::transformed(const Mat4& mat) const {
    // Moves the centre and rebuilds the half sizes from absolute values, which covers all eight
    // corners without visiting them. A box with half sizes of 1 turned 45 degrees about y gets
    // about 1.414 in x and z and stays 1 in y. w is ignored, so the matrix must not be a
    // projection.
    const Vec3 c = mat.transformPoint(center());
    const Vec3 e = extents();
    Vec3 ext;
    for (int row = 0; row < 3; ++row)
        ext[row] = std::fabs(mat.at(row, 0)) * e.x + std::fabs(mat.at(row, 1)) * e.y + std::fabs(mat.at(row, 2)) * e.z;
    return {c - ext, c + ext};
}

Frustum::Frustum(const Mat4& vp) {
    // Gribb and Hartmann: each plane is the fourth row plus or minus one of the others.
    for (int i = 0; i < 3; ++i)
        for (int s = 0; s < 2; ++s) {
            // A clip point is inside when -w <= x <= w, and likewise for y and z, so each pair of
            // planes holds w + x >= 0 and w - x >= 0. The planes are not normalised: only the sign
            // of the result has meaning, not its size as a distance.
            float* p = planes[i * 2 + s];
            const float sign = s == 0 ? 1.0f : -1.0f;
            for (int c = 0; c < 4; ++c) p[c] = vp.at(3, c) + sign * vp.at(i, c);
        }
}

bool Frustum::intersects(const Bounds& b) const {
    for (const auto& p : planes) {
        // The corner furthest along the plane's normal.
        const float x = p[0] >= 0 ? b.max.x : b.min.x;
        const float y = p[1] >= 0 ? b.max.y : b.min.y;
        const float z = p[2] >= 0 ? b.max.z : b.min.z;
        // If even this corner is behind the plane, the whole box is. A box outside the volume but
        // not wholly behind any single plane still passes, so true means only that it may be
        // visible.
        if (p[0] * x + p[1] * y + p[2] * z + p[3] < 0) return false;
    }
    return true;
}

}  // namespace cs
