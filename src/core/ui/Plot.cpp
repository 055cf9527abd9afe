/*
 * Keeps a list of shapes in 0..1 coordinates and, on each draw, maps them into the current rect
 * and turns them into one untextured triangle list. Shapes stay until cleared and are emitted in
 * the order they were added.
 */
#include "core/ui/Plot.h"

#include "core/scene/ComponentType.h"
#include "core/ui/RectTransform.h"
#include "core/ui/UiGeometry.h"

namespace cs {

void Plot::describe(Fields<Plot>&) {}

void Plot::addRect(Vec2 min, Vec2 max, Color color) { shapes_.push_back({Kind::Rect, {min, max}, 0, color}); }

void Plot::addLine(std::vector<Vec2> points, float width, Color color) {
    // Fewer than two points make no segment, so the call adds nothing and shapeCount() stays the
    // same.
    if (points.size() >= 2) shapes_.push_back({Kind::Line, std::move(points), width, color});
}

void Plot::addArea(std::vector<Vec2> points, float base, Color color) {
    if (points.size() >= 2) shapes_.push_back({Kind::Area, std::move(points), base, color});
}

void Plot::drawUi(const UiFrame& frame, UiDrawContext& ctx) {
    const Vec2 mn = frame.rectMin, size = frame.rectMax - frame.rectMin;
    if (shapes_.empty() || size.x <= 0 || size.y <= 0) return;
    auto place = [&](Vec2 p) { return Vec2{mn.x + p.x * size.x, mn.y + p.y * size.y}; };
    static std::vector<UiVertex> triangles;  // reused: the interface draws on the main thread only
    static std::vector<Vec2> placed;
    // Both buffers are shared by all plots, so leftovers from the previous draw must go first.
    triangles.clear();
    for (const Shape& s : shapes_) {
        Color c = s.color * tint;
        c.a *= fade * ctx.alpha;
        if (c.a <= 0.002f) continue;
        placed.clear();
        for (Vec2 p : s.points) placed.push_back(place(p));
        switch (s.kind) {
            case Kind::Rect: {
                const Vec2 a = placed[0], b = placed[1];
                // Two triangles sharing the diagonal from a to b.
                for (Vec2 p : {a, Vec2{b.x, a.y}, b, a, b, Vec2{a.x, b.y}}) triangles.push_back({p, {0, 0}, c});
                break;
            }
            case Kind::Line: addLineTriangles(triangles, placed, s.size, c); break;
            // The base level needs the same mapping as the points: 0.25 in a rect from y = -50 to
            // 50 becomes -25.
            case Kind::Area: addAreaTriangles(triangles, placed, mn.y + s.size * size.y, c); break;
        }
    }
    emitTriangles(ctx.overlay, frame.toScreen, nullptr, triangles);
}

}  // namespace cs
