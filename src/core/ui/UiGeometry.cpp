/*
 * Builds the triangles for interface images, gradients and graphs on the CPU, then hands them to
 * the overlay. Rects are first cut into textured quads, by slicing or clipping, or into a fan of
 * points on the unit square for radial fills. The mesh builder turns either into vertices, taking
 * texture coordinates and gradient colour from each vertex's position, while lines and areas
 * append plain coloured triangles directly. Everything stays in the caller's own space with y up
 * until the last function applies the screen transform.
 */
#include "core/ui/UiGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/render/Overlay2D.h"

namespace cs {

// Interpolates linearly between the two corners without clamping. An axis of zero size yields the
// bottom-left coordinate instead of dividing by zero.
Vec2 UvQuad::uvAt(Vec2 p) const {
    const float w = max.x - min.x;
    const float h = max.y - min.y;
    const float tx = w != 0 ? (p.x - min.x) / w : 0.0f;
    const float ty = h != 0 ? (p.y - min.y) / h : 0.0f;
    return {uvBottomLeft.x + (uvTopRight.x - uvBottomLeft.x) * tx, uvBottomLeft.y + (uvTopRight.y - uvBottomLeft.y) * ty};
}

std::vector<UvQuad> slicedQuads(Vec2 min, Vec2 max, float border, float uvBorder) {
    const float xs[4] = {min.x, min.x + border, max.x - border, max.x};
    const float ys[4] = {min.y, min.y + border, max.y - border, max.y};
    const float us[4] = {0, uvBorder, 1 - uvBorder, 1};
    const float vs[4] = {1, 1 - uvBorder, uvBorder, 0};  // image v runs down while y runs up
    std::vector<UvQuad> out;
    out.reserve(9);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            // Empty patches are left out: a border of 0 leaves just the centre quad, and a border
            // of exactly half the width drops the middle column.
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
            out.push_back({{xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}});
        }
    return out;
}

// Cuts quads to lo..hi along x (axis 0) or y, trimming the texture by the same share: a quad from
// 0 to 10 with u 0..1, cut to 0..4, ends at u 0.4. Quads that merely touch the range are dropped.
std::vector<UvQuad> clipQuads(const std::vector<UvQuad>& quads, int axis, float lo, float hi) {
    std::vector<UvQuad> out;
    for (const UvQuad& q : quads) {
        const float a = axis == 0 ? q.min.x : q.min.y;
        const float b = axis == 0 ? q.max.x : q.max.y;
        const float c0 = std::max(a, lo);
        const float c1 = std::min(b, hi);
        if (c1 <= c0) continue;
        UvQuad r = q;
        Vec2 pMin = q.min, pMax = q.max;
        if (axis == 0) {
            pMin.x = c0;
            pMax.x = c1;
        } else {
            pMin.y = c0;
            pMax.y = c1;
        }
        r.min = pMin;
        r.max = pMax;
        r.uvBottomLeft = q.uvAt(pMin);
        r.uvTopRight = q.uvAt(pMax);
        out.push_back(r);
    }
    return out;
}

namespace {



// Where a ray from `c` (inside or on the unit square) at `angle` radians leaves the square.
Vec2 squareExit(Vec2 c, float angle) {
    const Vec2 d{std::cos(angle), std::sin(angle)};
    float t = INFINITY;
    // Cosine and sine of a right angle come out as tiny values rather than 0. From corner (0, 0)
    // straight up, a slightly negative d.x would otherwise give t = 0 and leave the ray stuck at
    // its start.
    constexpr float eps = 1e-6f;
    if (d.x > eps) t = std::min(t, (1 - c.x) / d.x);
    if (d.x < -eps) t = std::min(t, -c.x / d.x);
    if (d.y > eps) t = std::min(t, (1 - c.y) / d.y);
    if (d.y < -eps) t = std::min(t, -c.y / d.y);
    if (!std::isfinite(t)) t = 0;
    Vec2 p = c + d * t;
    p.x = std::clamp(p.x, 0.0f, 1.0f);
    p.y = std::clamp(p.y, 0.0f, 1.0f);
    return p;
}

}  // namespace

// Returns the centre, the point where the sweep starts, the square's corners it passes and the
// point where it ends. For a full circle from origin 2 (the top), clockwise with amount 0.25, the
// sweep runs from 90 to 0 degrees: (0.5, 0.5), (0.5, 1), (1, 1), (1, 0.5).
std::vector<Vec2> radialFillFan(FillMethod method, int origin, float amount, bool clockwise) {
    // Written as a negation so that NaN also gives an empty fan.
    if (!(amount > 0)) return {};
    amount = std::min(amount, 1.0f);
    // Wraps negative origins as well, so -1 becomes 3 and the corner tables are never read out of
    // bounds.
    origin = ((origin % 4) + 4) % 4;
    Vec2 c;
    float range;   // degrees swept by a full fill
    float start;   // degrees, where the sweep begins (0 along +x, counter-clockwise positive)
    switch (method) {
        case FillMethod::Radial90: {
            static const Vec2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            c = corners[origin];
            range = 90;
            start = 90.0f - 90.0f * static_cast<float>(origin);
            // Both directions cover the same wedge from opposite ends: origin 0 sweeps 90 down to
            // 0 clockwise, or 0 up to 90 counter-clockwise.
            if (!clockwise) start -= 90;
            break;
        }
        case FillMethod::Radial180: {
            static const Vec2 edges[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
            c = edges[origin];
            range = 180;
            start = 180.0f - 90.0f * static_cast<float>(origin);
            if (!clockwise) start -= 180;
            break;
        }
        default:
            c = {0.5f, 0.5f};
            range = 360;
            start = -90.0f + 90.0f * static_cast<float>(origin);
            break;
    }
    const float sense = clockwise ? -1.0f : 1.0f;
    const float sweep = range * amount;
    const float toRad = std::numbers::pi_v<float> / 180.0f;

    std::vector<Vec2> fan{c, squareExit(c, start * toRad)};
    // Corners strictly inside the sweep, in sweep order.
    struct Corner {
        float along;
        Vec2 p;
    };
    std::vector<Corner> inside;
    for (Vec2 k : {Vec2{0, 0}, Vec2{1, 0}, Vec2{1, 1}, Vec2{0, 1}}) {
        const Vec2 d = k - c;
        // A quarter fill is centred on a corner, which has no direction from itself.
        if (d.sqrMagnitude() < 1e-10f) continue;
        float a = std::atan2(d.y, d.x) / toRad;
        float along = std::fmod(sense * (a - start), 360.0f);
        if (along < 0) along += 360.0f;
        // Corners at either end of the sweep are already supplied by squareExit, so the tolerance
        // keeps them from appearing twice.
        if (along > 1e-4f && along < sweep - 1e-4f) inside.push_back({along, k});
    }
    std::sort(inside.begin(), inside.end(), [](const Corner& x, const Corner& y) { return x.along < y.along; });
    for (const Corner& k : inside) fan.push_back(k.p);
    fan.push_back(squareExit(c, (start + sense * sweep) * toRad));
    return fan;
}

// Sums the triangles around the first point, as a fraction of the unit square for a radial fan.
// Absolute values make the result the same for both sweep directions.
float fanArea(const std::vector<Vec2>& fan) {
    float area = 0;
    for (size_t i = 1; i + 1 < fan.size(); ++i) {
        const Vec2 a = fan[i] - fan[0];
        const Vec2 b = fan[i + 1] - fan[0];
        area += std::fabs(a.x * b.y - a.y * b.x) * 0.5f;
    }
    return area;
}

// The gradient follows height within the builder's yMin_..yMax_, not within the quad, so it runs
// unbroken across sliced pieces. A flat range takes the bottom colour.
UiVertex UiMeshBuilder::vertex(Vec2 p, const UvQuad& q) const {
    const float t = yMax_ > yMin_ ? mathf::clamp01((p.y - yMin_) / (yMax_ - yMin_)) : 0.0f;
    return {p, q.uvAt(p), Color::lerp(bottom_, top_, t)};
}

void UiMeshBuilder::addQuad(const UvQuad& q) {
    vertices_.reserve(vertices_.size() + 6);
    const Vec2 bl = q.min, tr = q.max, tl{q.min.x, q.max.y}, br{q.max.x, q.min.y};
    for (Vec2 p : {tl, tr, br, tl, br, bl}) vertices_.push_back(vertex(p, q));
}

void UiMeshBuilder::addFan(const std::vector<Vec2>& fan, const UvQuad& q) {
    // Fan points are fractions of the quad. Texture coordinates come from the mapped position, so
    // a partial fill uncovers the image instead of squeezing it.
    auto map = [&](Vec2 n) { return Vec2{q.min.x + (q.max.x - q.min.x) * n.x, q.min.y + (q.max.y - q.min.y) * n.y}; };
    for (size_t i = 1; i + 1 < fan.size(); ++i)
        for (Vec2 n : {fan[0], fan[i], fan[i + 1]}) vertices_.push_back(vertex(map(n), q));
}

void addLineTriangles(std::vector<UiVertex>& out, const std::vector<Vec2>& points, float width, Color color) {
    const float h = width * 0.5f;
    auto normalOf = [](Vec2 a, Vec2 b) {
        const Vec2 d = b - a;
        const float len = d.magnitude();
        return len > 1e-6f ? Vec2{-d.y / len, d.x / len} : Vec2{};
    };
    auto push = [&](Vec2 a, Vec2 b, Vec2 c) {
        for (Vec2 p : {a, b, c}) out.push_back({p, {0, 0}, color});
    };
    Vec2 previous{};
    bool havePrevious = false;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const Vec2 a = points[i], b = points[i + 1];
        const Vec2 n = normalOf(a, b) * h;
        // Skipping leaves previous untouched, so the segments on both sides of a repeated point
        // still get joined.
        if (n.x == 0 && n.y == 0) continue;  // a repeated point has no direction
        push(a + n, b + n, b - n);
        push(a + n, b - n, a - n);
        if (havePrevious) {
            // Fills the wedge that opens on the outer side of a bend. Both sides are emitted,
            // which avoids working out which way the line turns.
            push(a, a + previous, a + n);
            push(a, a - previous, a - n);
        }
        previous = n;
        havePrevious = true;
    }
}

// Each segment becomes two triangles reaching from the line to the height base, so fewer than two
// points add nothing.
void addAreaTriangles(std::vector<UiVertex>& out, const std::vector<Vec2>& points, float base, Color color) {
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const Vec2 a = points[i], b = points[i + 1];
        const Vec2 a0{a.x, base}, b0{b.x, base};
        for (Vec2 p : {a0, a, b, a0, b, b0}) out.push_back({p, {0, 0}, color});
    }
}

void emitTriangles(Overlay2D& overlay, const Affine2& toScreen, const std::shared_ptr<const Image2D>& image,
                   const std::vector<UiVertex>& triangles) {
    if (triangles.empty()) return;
    static std::vector<Vertex2D> out;  // reused: the interface draws on the main thread only
    out.clear();
    for (const UiVertex& v : triangles) {
        const Vec2 p = toScreen.apply(v.position);
        out.push_back({p.x, p.y, v.uv.x, v.uv.y, v.color});
    }
    overlay.addTriangles(image, out.data(), out.size());
}

}  // namespace cs
