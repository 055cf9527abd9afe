#pragma once
// A 2D affine map p' = (a·x + c·y + tx, b·x + d·y + ty): the interface uses it to carry points from
// an element's own rect space (canvas units, y up, origin at the pivot) to window pixels.

#include <cmath>

#include "core/foundation/Vec.h"

namespace cs {

struct Affine2 {
    float a = 1, b = 0;  // image of the x axis
    float c = 0, d = 1;  // image of the y axis
    float tx = 0, ty = 0;

    [[nodiscard]] static Affine2 translation(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    [[nodiscard]] static Affine2 scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    /// Columns: where the unit x and y axes go.
    [[nodiscard]] static Affine2 basis(Vec2 xAxis, Vec2 yAxis, Vec2 origin = {}) {
        return {xAxis.x, xAxis.y, yAxis.x, yAxis.y, origin.x, origin.y};
    }

    [[nodiscard]] Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    /// this ∘ o: apply o first.
    [[nodiscard]] Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    [[nodiscard]] float determinant() const { return a * d - b * c; }
    /// False when the map collapses the plane (a zero scale); `out` is then left alone.
    bool inverse(Affine2& out) const {
        const float det = determinant();
        if (std::fabs(det) < 1e-12f) return false;
        const float inv = 1.0f / det;
        out.a = d * inv;
        out.b = -b * inv;
        out.c = -c * inv;
        out.d = a * inv;
        out.tx = -(out.a * tx + out.c * ty);
        out.ty = -(out.b * tx + out.d * ty);
        return true;
    }
    /// Average length one local unit covers on screen (pixels per unit).
    [[nodiscard]] float meanScale() const { return std::sqrt(std::fabs(determinant())); }
    /// True when the map only scales and translates (no rotation or shear), so pixel snapping is safe.
    [[nodiscard]] bool axisAligned() const { return std::fabs(b) < 1e-6f && std::fabs(c) < 1e-6f; }
};

}  // namespace cs
