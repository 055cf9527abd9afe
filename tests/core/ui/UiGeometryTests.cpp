/*
 * Tests the pure geometry behind filled and sliced images, with no scene or engine. Radial fills
 * come back as triangle fans over the unit square and are checked by area, by the angle between
 * their first and last edges, and by sample points inside and outside. Sliced and clipped quads
 * are checked for both their positions and their texture coordinates.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/ui/UiGeometry.h"

namespace cs {

namespace {

// Whether a point of the unit square lies in a fan (a union of triangles).
bool inFan(const std::vector<Vec2>& fan, Vec2 p) {
    auto cross = [](Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; };
    // Every triangle shares point 0. A fan of fewer than three points has no triangles, so nothing
    // lies in it.
    for (size_t i = 1; i + 1 < fan.size(); ++i) {
        const Vec2 a = fan[0], b = fan[i], c = fan[i + 1];
        const float d1 = cross(b - a, p - a), d2 = cross(c - b, p - b), d3 = cross(a - c, p - c);
        // The three cross products tell which side of each edge the point is on. Mixed signs mean
        // outside; zeros count as inside, and testing both signs makes the winding irrelevant.
        const bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
        if (!(neg && pos)) return true;
    }
    return false;
}

}  // namespace

TEST(RadialFill, SweepsTheFilledFractionOfItsAngle) {
    struct Kind {
        FillMethod method;
        float range;                  // degrees of a full fill
        std::vector<float> symmetric; // amounts whose edge runs through a corner or an edge's middle
    } kinds[] = {
        {FillMethod::Radial90, 90, {0.5f, 1.0f}},
        {FillMethod::Radial180, 180, {0.5f, 1.0f}},
        {FillMethod::Radial360, 360, {0.25f, 0.5f, 0.75f, 1.0f}},
    };
    for (const Kind& k : kinds)
        for (int origin = 0; origin < 4; ++origin)
            for (bool cw : {true, false}) {
                SCOPED_TRACE(testing::Message() << "range " << k.range << " origin " << origin << " clockwise " << cw);
                // At symmetric amounts the covered area is exactly the amount.
                for (float amount : k.symmetric) EXPECT_NEAR(fanArea(radialFillFan(k.method, origin, amount, cw)), amount, 1e-4f);
                // Elsewhere the edge of the fill turns by amount × range from where it started.
                float previousArea = 0;
                for (float amount : {0.1f, 0.3f, 0.45f, 0.6f, 0.8f, 0.95f}) {
                    const auto fan = radialFillFan(k.method, origin, amount, cw);
                    // Point 0 is the pivot of the fan, so these are the edges where the fill
                    // starts and where it ends.
                    const Vec2 first = fan[1] - fan[0], last = fan.back() - fan[0];
                    // The cross and dot products give the signed angle from first to last,
                    // counter-clockwise positive, converted to degrees.
                    float turned = std::atan2(first.x * last.y - first.y * last.x, first.x * last.x + first.y * last.y) * 57.29578f;
                    if (cw) turned = -turned;
                    // atan2 stops at 180 degrees, so larger sweeps come back negative. A
                    // counter-clockwise 0.6 of 360 is 216 degrees, which arrives as -144 and
                    // becomes 216 again here.
                    if (turned < 0) turned += 360;
                    EXPECT_NEAR(turned, amount * k.range, 0.01f) << "amount " << amount;
                    const float area = fanArea(fan);
                    // Amounts rise through the list, so each fan must cover more than the one
                    // before.
                    EXPECT_GT(area, previousArea);
                    previousArea = area;
                }
            }
    // Zero and negative amounts give an empty fan, while 3.0 is held to a full square.
    EXPECT_TRUE(radialFillFan(FillMethod::Radial360, 0, 0.0f, true).empty());
    EXPECT_TRUE(radialFillFan(FillMethod::Radial360, 0, -1.0f, true).empty());
    EXPECT_NEAR(fanArea(radialFillFan(FillMethod::Radial360, 0, 3.0f, true)), 1.0f, 1e-4f);
}

TEST(RadialFill, SweepsFromItsOriginInTheChosenSense) {
    struct Case {
        const char* name;
        FillMethod method;
        int origin;
        bool clockwise;
        Vec2 inside, outside;
    } cases[] = {
        // 360 from the bottom, clockwise (y up): a quarter covers the bottom-left quadrant.
        {"360 bottom cw", FillMethod::Radial360, 0, true, {0.25f, 0.25f}, {0.75f, 0.25f}},
        {"360 bottom ccw", FillMethod::Radial360, 0, false, {0.75f, 0.25f}, {0.25f, 0.25f}},
        {"360 top cw", FillMethod::Radial360, 2, true, {0.75f, 0.75f}, {0.25f, 0.75f}},
        {"180 bottom cw", FillMethod::Radial180, 0, true, {0.2f, 0.3f}, {0.8f, 0.3f}},
        {"90 bottom-left cw", FillMethod::Radial90, 0, true, {0.2f, 0.8f}, {0.8f, 0.2f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives 0.25 for the 360 kind and 0.5 for the others, so the sweep is 90 degrees for 360
        // and 180, and 45 for 90. In that last case the diagonal separates the two sample points.
        const auto fan = radialFillFan(c.method, c.origin, 0.25f * (c.method == FillMethod::Radial360 ? 1.0f : 2.0f), c.clockwise);
        EXPECT_TRUE(inFan(fan, c.inside));
        EXPECT_FALSE(inFan(fan, c.outside));
    }
}

TEST(ImageQuads, SlicingKeepsCornersAndClippingKeepsTheTextureMapping) {
    const auto quads = slicedQuads({0, 0}, {200, 100}, 20, 0.25f);
    ASSERT_EQ(quads.size(), 9u);
    float area = 0;
    for (const UvQuad& q : quads) area += (q.max.x - q.min.x) * (q.max.y - q.min.y);
    // The borders split the image into columns of 20, 160 and 20 and rows of 20, 60 and 20; the
    // nine pieces must cover all 20000 without gaps or overlap.
    EXPECT_NEAR(area, 200 * 100, 1e-3f);
    EXPECT_EQ(quads[0].max, (Vec2{20, 20})) << "the bottom-left corner keeps its size";
    // Texture v runs downwards, so the bottom edge is 1 and the top of this corner is 1 - 0.25 =
    // 0.75.
    EXPECT_EQ(quads[0].uvBottomLeft, (Vec2{0, 1}));
    EXPECT_EQ(quads[0].uvTopRight, (Vec2{0.25f, 0.75f}));

    const auto half = clipQuads({UvQuad{{0, 0}, {100, 50}}}, 0, 0, 40);
    ASSERT_EQ(half.size(), 1u);
    EXPECT_EQ(half[0].max.x, 40);
    // Cutting a 100 wide quad at 40 must cut u at 0.4 too, or the picture would be squeezed
    // instead of clipped.
    EXPECT_NEAR(half[0].uvTopRight.x, 0.4f, 1e-6f);
    // Axis 1 is vertical, and the range 200 to 300 lies wholly above the 100 high image.
    EXPECT_TRUE(clipQuads(quads, 1, 200, 300).empty());
}

}  // namespace cs
