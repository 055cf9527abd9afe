// Plot: lines that keep their width round a bend without gaps or spikes, filled curves, and shapes
// placed by fractions of the element's rect.

#include <gtest/gtest.h>

#include <algorithm>

#include "UiTestSupport.h"
#include "core/render/Overlay2D.h"
#include "core/ui/Plot.h"
#include "core/ui/UiGeometry.h"

namespace cs::test {
namespace {

// The cross products tell on which side of each edge the point lies. Only mixed signs put it
// outside, so either winding works and a point on an edge counts as covered. For (0,0), (10,0),
// (0,10), the point (1,1) gives 10, 80, 10 and is inside; (11,1) gives a negative second value and
// is outside.
bool covered(const std::vector<UiVertex>& tris, Vec2 p) {
    auto cross = [](Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; };
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        const Vec2 a = tris[i].position, b = tris[i + 1].position, c = tris[i + 2].position;
        const float d1 = cross(b - a, p - a), d2 = cross(c - b, p - b), d3 = cross(a - c, p - c);
        if (!((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0))) return true;
    }
    return false;
}

// Sums the triangles' absolute areas, so opposite windings do not cancel and overlaps count once
// per triangle.
float area(const std::vector<UiVertex>& tris) {
    float sum = 0;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        const Vec2 u = tris[i + 1].position - tris[i].position, v = tris[i + 2].position - tris[i].position;
        sum += std::abs(u.x * v.y - u.y * v.x) / 2;
    }
    return sum;
}

TEST(PlotGeometry, ALineKeepsItsWidthRoundABendWithoutAGapOrASpike) {
    std::vector<UiVertex> tris;
    // The repeated point makes a segment of no length, which must not disturb the bend. Width 2
    // reaches 1 to either side, hence the probes at 0.9 and 1.1.
    addLineTriangles(tris, {{0, 0}, {10, 0}, {10, 0}, {10, 10}}, 2, Color::white());
    EXPECT_TRUE(covered(tris, {5, 0.9f}));
    EXPECT_FALSE(covered(tris, {5, 1.1f}));
    // The bevel joins (10,-1) to (11,0), the line x - y = 11. This point gives 10.8 and is inside;
    // the next gives 11.8, where only a mitre would reach.
    EXPECT_TRUE(covered(tris, {10.4f, -0.4f})) << "the outside of the bend is closed";
    EXPECT_FALSE(covered(tris, {10.9f, -0.9f})) << "a bevel, not a mitre spike";
    EXPECT_TRUE(covered(tris, {10.9f, 9}));
    // Each bevel triangle has area 0.5; the inner one overlaps the segments but still counts.
    EXPECT_NEAR(area(tris), 20 + 20 + 1, 1e-3f) << "two 10 x 2 segments and the bevels either side of the bend";

    tris.clear();
    addAreaTriangles(tris, {{0, 1}, {1, 3}, {2, 1}}, 0, Color::white());
    // Two trapezoids above the baseline 0, each (1 + 3) / 2 = 2. At x 0.1 the curve is 1.2 high,
    // so 1.5 lies above it.
    EXPECT_NEAR(area(tris), 4, 1e-4f);
    EXPECT_TRUE(covered(tris, {1, 2.9f}));
    EXPECT_FALSE(covered(tris, {0.1f, 1.5f}));
}

class Plots : public UiScene {};

TEST_F(Plots, ShapesArePlacedByFractionsOfTheRectAndTapsGoThrough) {
    // 400 x 200 in the middle of a 2340x1080 screen (one unit per pixel): x 970..1370, y 440..640.
    load(R"({ "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
      { "name": "Chart", "rect": { "sizeDelta": [400, 200] }, "components": [ { "type": "Plot" } ] } ] })");
    Plot& plot = get<Plot>("Canvas/Chart");
    plot.addRect({0, 0}, {0.5f, 1}, Color::red());
    plot.addLine({{0, 0.5f}, {1, 0.5f}}, 10, Color::white());
    // The size is stored in the loaded scene's overlay, so it is set after the load.
    setScreen(2340, 1080);
    frames(1);
    const auto& batches = scene().system<Overlay2D>().batches();
    ASSERT_EQ(batches.size(), 1u);
    float redX1 = 0, lineY0 = 1e9f, lineY1 = 0;
    for (const Vertex2D& v : batches[0].vertices) {
        if (v.color == Color::red()) redX1 = std::max(redX1, v.x);
        else {
            lineY0 = std::min(lineY0, v.y);
            lineY1 = std::max(lineY1, v.y);
        }
    }
    // Half of the width 400 from 970 is 1170. The line's thickness is in units, not fractions: 10
    // around y 540 gives 535 to 545.
    EXPECT_FLOAT_EQ(redX1, 1170);
    EXPECT_FLOAT_EQ(lineY0, 535);
    EXPECT_FLOAT_EQ(lineY1, 545);
    EXPECT_FALSE(ui().isPointerOverUi({1170, 540}));

    plot.clear();
    frames(1);
    EXPECT_TRUE(scene().system<Overlay2D>().batches().empty());
}

}  // namespace
}  // namespace cs::test
