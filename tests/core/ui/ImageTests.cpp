/*
 * Draws images through the real UI and overlay code, then checks either the vertex batches or the
 * pixels that a CPU rasteriser makes of them. Images::draw sets the screen size, runs one frame so
 * that the batches are rebuilt, and rasterises them at that same size. Tests change the scene
 * between calls to draw and compare the pictures by sampling single pixels or by counting covered
 * ones in a box. Expected places follow from the screen middle, (1170, 540) at 2340x1080.
 */
#include <gtest/gtest.h>

#include "OverlayRaster.h"
#include "UiTestSupport.h"
#include "core/render/Overlay2D.h"
#include "core/ui/Image.h"

namespace cs::test {

namespace {

// One image in the middle of a 2340x1080 screen (one unit per pixel): x 1070..1270, y 440..640.
std::string oneImage(const std::string& fields, const char* rect = R"({ "sizeDelta": [200, 200] })") {
    // The extra fields are pasted straight after the type, so a non-empty string must begin with a
    // comma. The rect has to be a complete JSON object.
    return std::string(R"({ "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
      { "name": "Picture", "rect": )") + rect + R"(, "components": [ { "type": "Image" )" + fields + R"( } ] } ] })";
}

// Counts pixels with alpha above 0.99 as opaque and those from there down to 0.01 as partial;
// fainter ones are in neither count. The centroid is weighted by alpha.
struct Coverage {
    int opaque = 0, partial = 0;
    Vec2 centroid;
};

// The box is half-open: x1 and y1 are not included, so neighbouring boxes can share a border
// without counting a pixel twice.
Coverage coverageOf(const RasterImage& img, int x0, int y0, int x1, int y1) {
    Coverage c;
    double sx = 0, sy = 0, sa = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const float a = img.at(x, y).a;
            if (a > 0.99f) ++c.opaque;
            else if (a > 0.01f) ++c.partial;
            sx += a * x;
            sy += a * y;
            sa += a;
        }
    // With nothing drawn the total alpha is 0, and the centroid keeps its default instead of
    // dividing by zero.
    if (sa > 0) c.centroid = {static_cast<float>(sx / sa), static_cast<float>(sy / sa)};
    return c;
}

}  // namespace

class Images : public UiScene {
protected:
    RasterImage draw(int w = 2340, int h = 1080) {
        // The size must be set before the frame, since the frame lays out and builds the batches
        // for it.
        setScreen(static_cast<float>(w), static_cast<float>(h));
        frames(1);
        RasterImage img = rasterise(scene().system<Overlay2D>(), w, h);
        if (!dumpDirectory().empty())
            img.writePng(dumpDirectory() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png");
        return img;
    }
};

TEST_F(Images, APlainImageIsTwoTrianglesOverItsRect) {
    load(oneImage(R"(, "color": [1, 0, 0, 0.5])"));
    draw();
    const auto& batches = scene().system<Overlay2D>().batches();
    // Asserted, not just expected, because the first batch is indexed below.
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].image, nullptr);
    ASSERT_EQ(batches[0].vertices.size(), 6u);
    // The starting values lie far outside the screen, so the first vertex replaces all four.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const Vertex2D& v : batches[0].vertices) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
        EXPECT_EQ(v.color, Color(1, 0, 0, 0.5f));
    }
    EXPECT_FLOAT_EQ(minX, 1070);
    EXPECT_FLOAT_EQ(maxX, 1270);
    EXPECT_FLOAT_EQ(minY, 440);
    EXPECT_FLOAT_EQ(maxY, 640);

    object("Canvas/Picture").setActive(false);
    frames(1);
    EXPECT_TRUE(scene().system<Overlay2D>().batches().empty()) << "a hidden image draws nothing";
}

TEST_F(Images, RoundedRectsKeepTheirCornerRadiusAndHaveSoftEdgesAtAnySize) {
    load(oneImage(R"(, "sprite": "rounded", "cornerRadius": 40)", R"({ "sizeDelta": [600, 200] })"));
    // At half height the scale is 0.5 and the width 1170, so the rect starts at (585 - 150, 270 -
    // 50) = (435, 220) with a radius of 20 pixels. At full size it starts at (870, 440) with a
    // radius of 40.
    for (int h : {1080, 540}) {
        SCOPED_TRACE(h);
        const float s = static_cast<float>(h) / 1080;
        const int w = 2340 * h / 1080;
        RasterImage img = draw(w, h);
        const int left = static_cast<int>(std::lround(w / 2.0f - 300 * s)), top = static_cast<int>(std::lround(h / 2.0f - 100 * s));
        EXPECT_GT(img.at(w / 2, h / 2).a, 0.99f) << "inside";
        EXPECT_LT(img.at(left, top).a, 0.01f) << "the very corner is cut away";
        const int r = static_cast<int>(std::lround(40 * s));
        // One row below the top edge, so a soft edge row cannot fail the check.
        EXPECT_GT(img.at(left + r, top + 1).a, 0.99f) << "the straight top edge starts one radius in";
        // The quarter arc (about 1.57 r pixels long) is drawn with partly covered pixels: anti-aliased.
        const Coverage corner = coverageOf(img, left, top, left + r, top + r);
        // For a radius of 40 this allows 41 to 119 partial pixels. Hard edges would give far
        // fewer, a wide blur far more.
        EXPECT_GT(corner.partial, r);
        EXPECT_LT(corner.partial, 3 * r);
    }
}

TEST_F(Images, RadialFillDrawsTheFilledPartOfTheShape) {
    load(oneImage(R"(, "sprite": "circle", "imageType": 1, "fillMethod": 4, "fillOrigin": 0, "fillAmount": 0.5)"));
    RasterImage img = draw();
    // The two boxes split the image at its middle, x = 1170. Half of a disc of radius 100 is about
    // 15708 pixels, and the tolerance of 400 takes in the edge pixels.
    const Coverage left = coverageOf(img, 1070, 440, 1170, 640);
    const Coverage right = coverageOf(img, 1170, 440, 1270, 640);
    // Clockwise from the bottom, half a turn covers the left half of the disc.
    EXPECT_NEAR(left.opaque + left.partial, 3.14159f * 100 * 100 / 2, 400);
    EXPECT_EQ(right.opaque + right.partial, 0);

    get<Image>("Canvas/Picture").setFillAmount(0.25f);
    img = draw();
    EXPECT_EQ(coverageOf(img, 1070, 440, 1270, 540).opaque, 0) << "a quarter leaves the top half empty";
    // A full quarter of the disc is about 7854 pixels, so 6000 leaves room for soft edges.
    EXPECT_GT(coverageOf(img, 1070, 540, 1170, 640).opaque, 6000) << "and fills the bottom-left quarter";
}

TEST_F(Images, TheSteeringWheelTurnsWithItsTransform) {
    load(oneImage(R"(, "sprite": "wheel")", R"({ "sizeDelta": [300, 300] })"));
    auto markerCentroid = [](const RasterImage& img) {
        // The twelve-o'clock marker is the only fully white part of the wheel.
        double sx = 0, sy = 0, n = 0;
        // The box is the image's own rect, 150 pixels to each side of (1170, 540).
        for (int y = 390; y < 690; ++y)
            for (int x = 1020; x < 1320; ++x) {
                const Color c = img.at(x, y);
                if (c.a > 0.9f && c.r > 0.97f) {
                    sx += x;
                    sy += y;
                    ++n;
                }
            }
        // If no pixel qualifies, the divisor becomes 1 and the result (0, 0), which fails the
        // position checks below instead of giving NaN.
        return Vec2{static_cast<float>(sx / std::max(n, 1.0)), static_cast<float>(sy / std::max(n, 1.0))};
    };
    const Vec2 upright = markerCentroid(draw());
    EXPECT_NEAR(upright.x, 1170, 3);
    EXPECT_LT(upright.y, 540 - 100);
    object("Canvas/Picture").transform().setLocalEulerAngles({0, 0, -90});  // a quarter turn clockwise
    // The marker moves from above the centre to its right, which also fixes the sign: negative z
    // is clockwise on screen.
    const Vec2 turned = markerCentroid(draw());
    EXPECT_GT(turned.x, 1170 + 100);
    EXPECT_NEAR(turned.y, 540, 3);
}

TEST_F(Images, CanvasesDrawInSortingOrderAndChildrenOverParents) {
    // The canvas with the higher sorting order is listed first, so drawing in plain scene order
    // would put it underneath. Along y = 540 Red covers x 1120..1220, Blue 1070..1270 and Green
    // 1180..1280.
    load(R"({ "name": "Top", "components": [ { "type": "Canvas", "sortingOrder": 2 } ], "children": [
               { "name": "Red", "rect": { "sizeDelta": [100, 100] }, "components": [ { "type": "Image", "color": [1, 0, 0] } ] } ] },
            { "name": "Bottom", "components": [ { "type": "Canvas" } ], "children": [
               { "name": "Blue", "rect": { "sizeDelta": [200, 200] }, "components": [ { "type": "Image", "color": [0, 0, 1] } ],
                 "children": [ { "name": "Green", "rect": { "anchoredPosition": [60, 0], "sizeDelta": [100, 100] },
                                 "components": [ { "type": "Image", "color": [0, 1, 0] } ] } ] } ] })");
    RasterImage img = draw();
    auto near = [](Color a, Color b) {
        return std::fabs(a.r - b.r) < 1e-3f && std::fabs(a.g - b.g) < 1e-3f && std::fabs(a.b - b.b) < 1e-3f && std::fabs(a.a - b.a) < 1e-3f;
    };
    EXPECT_TRUE(near(img.at(1170, 540), Color(1, 0, 0, 1))) << "the canvas sorted higher is on top";
    // x = 1260 lies in Green and Blue but beyond Red, while x = 1080 below lies in Blue alone.
    EXPECT_TRUE(near(img.at(1170 + 90, 540), Color(0, 1, 0, 1))) << "the child over its parent";
    EXPECT_TRUE(near(img.at(1170 - 90, 540), Color(0, 0, 1, 1)));
}

}  // namespace cs::test
