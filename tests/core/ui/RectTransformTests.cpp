/*
 * Checks how canvas scaling, anchors, pivots and transforms turn layout data into window pixels.
 * The CanvasScale tests call the scale function directly, while the RectLayout tests load one
 * shared layout, set a screen size and then read positions back from the elements. Canvas units
 * start at the bottom-left with y up, window pixels at the top-left with y down, so most expected
 * heights are the screen height minus a scaled offset.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "core/ui/Canvas.h"
#include "core/ui/RectTransform.h"

namespace cs::test {

namespace {

void expectNear(Vec2 actual, Vec2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 0.01f) << what;
    EXPECT_NEAR(actual.y, expected.y, 0.01f) << what;
}

// A canvas with elements placed the ways the game places them.
const char* kLayout = R"(
{ "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
  { "name": "Accelerate", "rect": { "anchorMin": [1, 0], "anchorMax": [1, 0], "anchoredPosition": [-230, 330], "sizeDelta": [300, 300] } },
  { "name": "Brake", "rect": { "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [230, 300], "sizeDelta": [200, 200] } },
  { "name": "LevelText", "rect": { "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "anchoredPosition": [40, -40], "sizeDelta": [400, 80] } },
  { "name": "Dashboard", "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-100, -100] }, "children": [
    { "name": "Corner", "rect": { "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "sizeDelta": [50, 20] } } ] },
  { "name": "Plain", "children": [ { "name": "Inner", "rect": { "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0], "sizeDelta": [10, 10] } } ] }
] }
)";

}  // namespace

TEST(CanvasScale, MatchesTheHeightSoWiderScreensGetMoreRoomAtTheSides) {
    struct Case {
        const char* name;
        Vec2 screen;
        float scale;
        float widthUnits;
    } cases[] = {
        {"reference phone", {2340, 1080}, 1.0f, 2340},
        {"720p", {1280, 720}, 720.0f / 1080, 1920},
        {"20:9 phone", {2400, 1080}, 1.0f, 2400},
        {"4:3 tablet", {2048, 1536}, 1536.0f / 1080, 2048 * 1080.0f / 1536},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A match value of 1 uses the height ratio alone. For 1280x720 that is 720 / 1080 = 0.667,
        // and 1280 / 0.667 makes the canvas 1920 units wide.
        const float s = canvasScaleFactor(c.screen, {2340, 1080}, 1.0f);
        EXPECT_NEAR(s, c.scale, 1e-5f);
        EXPECT_NEAR(c.screen.x / s, c.widthUnits, 0.01f);
    }
    // A match value of 0 uses the width ratio alone: 1170 / 2340 = 0.5, although the height ratio
    // is 1.
    EXPECT_NEAR(canvasScaleFactor({1170, 1080}, {2340, 1080}, 0.0f), 0.5f, 1e-5f) << "matching the width";
    // Width and height both give 0.5, so an even mix must give 0.5 as well.
    EXPECT_NEAR(canvasScaleFactor({1170, 540}, {2340, 1080}, 0.5f), 0.5f, 1e-5f) << "both ratios equal";
}

TEST(CanvasScale, ExpandKeepsTheWholeReferenceOnNarrowerScreens) {
    struct Case {
        const char* name;
        Vec2 screen;
        Vec2 units;  // the window in canvas units
    } cases[] = {
        {"reference phone", {2340, 1080}, {2340, 1080}},
        {"720p: taller, not narrower", {1280, 720}, {2340, 720 * 2340.0f / 1280}},
        {"4:3 tablet", {2048, 1536}, {2340, 1536 * 2340.0f / 2048}},
        {"21:9 phone: wider, as matching the height", {2520, 1080}, {2520, 1080}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Expand takes the smaller of the two ratios, whatever the match value says. For 1280x720
        // the ratios are 0.547 and 0.667; 0.547 keeps all 2340 units of width and leaves 720 /
        // 0.547, about 1316, units of height.
        const float s = canvasScaleFactor(c.screen, {2340, 1080}, 1.0f, ScreenMatchMode::Expand);
        EXPECT_NEAR(c.screen.x / s, c.units.x, 0.05f);
        EXPECT_NEAR(c.screen.y / s, c.units.y, 0.05f);
    }
    // Shrink takes the larger ratio instead, here the height's 0.667 over the width's 0.547.
    EXPECT_NEAR(canvasScaleFactor({1280, 720}, {2340, 1080}, 1.0f, ScreenMatchMode::Shrink), 720.0f / 1080, 1e-5f);
}

class RectLayout : public UiScene {};

TEST_F(RectLayout, AnchorsAndPivotsPlaceElementsAtTwoScreenSizes) {
    load(kLayout);
    // The expected pixels come from anchor plus scaled offset. Accelerate hangs from the
    // bottom-right corner, so at 2340x1080 its pivot is at (2340 - 230, 1080 - 330) = (2110, 750).
    // Dashboard is 100 units smaller than the canvas and centred, which puts its top-right corner
    // 50 units in from both edges, at (2290, 50).
    struct Case {
        const char* name;
        Vec2 screen;
        Vec2 accelerate, brake, levelTopLeft, cornerTopRight, inner;  // window pixels
    } cases[] = {
        // At the reference size one unit is one pixel; window y runs down from the top.
        {"2340x1080", {2340, 1080}, {2110, 750}, {230, 780}, {40, 40}, {2290, 50}, {1170, 1080}},
        // 720 pixels high: two thirds of a pixel per unit, 1920 units wide.
        {"1280x720", {1280, 720}, {(1920 - 230) * 2.0f / 3, 720 - 220}, {230 * 2.0f / 3, 520}, {80.0f / 3, 80.0f / 3},
         {1280 - 100.0f / 3, 100.0f / 3}, {640, 720}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setScreen(c.screen.x, c.screen.y);
        expectNear(get<RectTransform>("Canvas/Accelerate").screenPosition(), c.accelerate, "accelerator pivot");
        expectNear(get<RectTransform>("Canvas/Brake").screenPosition(), c.brake, "brake pivot");
        expectNear(get<RectTransform>("Canvas/LevelText").screenPosition(), c.levelTopLeft, "label's top-left pivot");
        // Corner 2 is the top-right one. The element's pivot and anchors are both at the top
        // right, so this corner coincides with the parent's.
        const auto corners = get<RectTransform>("Canvas/Dashboard/Corner").frame()->screenCorners();
        expectNear(corners[2], c.cornerTopRight, "child at its stretched parent's top-right corner");
        expectNear(get<RectTransform>("Canvas/Plain/Inner").screenPosition(), c.inner, "an object without a rect fills its parent");
    }
    setScreen(1280, 720);
    // With stretched anchors sizeDelta is added to the parent's size, so -100 makes the element
    // 100 units smaller. Sizes are in canvas units, hence 1920 and not 1280.
    EXPECT_NEAR(get<RectTransform>("Canvas/Dashboard").rectSize().x, 1920 - 100, 0.01f);
    EXPECT_NEAR(get<RectTransform>("Canvas/Dashboard").rectSize().y, 1080 - 100, 0.01f);
}

TEST_F(RectLayout, MovingAControlToAnAnchoredPositionMovesItOnScreen) {
    load(kLayout);
    setScreen(2340, 1080);
    auto& brake = get<RectTransform>("Canvas/Brake");
    // The anchor is the bottom-left corner, so 300 units up becomes window y = 1080 - 300 = 780.
    brake.setAnchoredPosition(Vec3{1770, 300, 0});
    expectNear(brake.screenPosition(), {1770, 780}, "brake moved by the buttons layout");
    EXPECT_EQ(brake.anchoredPosition3D(), (Vec3{1770, 300, 0}));
    // The element reaches 100 pixels from its centre, so 99 is just inside and 101 just outside.
    EXPECT_TRUE(brake.containsScreenPoint({1770 + 99, 780 - 99}));
    EXPECT_FALSE(brake.containsScreenPoint({1770 + 101, 780}));
}

TEST_F(RectLayout, TransformRotationScaleAndOffsetApplyAboutThePivot) {
    load(kLayout);
    setScreen(2340, 1080);
    SceneObject& wheel = object("Canvas/Brake");  // pivot at (230, 780) px, 200 units square
    wheel.transform().setLocalEulerAngles({0, 0, 90});
    // Before the turn the bottom-left corner is at (130, 880), 100 pixels left of and below the
    // pivot.
    auto corners = wheel.getComponent<RectTransform>()->frame()->screenCorners();
    // Positive z turns counter-clockwise on screen: the bottom-left corner swings to the bottom-right.
    expectNear(corners[0], {330, 680 + 200}, "bottom-left corner after +90");
    expectNear(wheel.getComponent<RectTransform>()->screenPosition(), {230, 780}, "the pivot stays");

    // Rotation is undone first so that the next check sees the scale alone; the scale is reset in
    // the same way before the offset is tested.
    wheel.transform().setLocalEulerAngles({0, 0, 0});
    wheel.transform().setLocalScale({2, 2, 1});
    // The corners are read again because the earlier result describes the rotated element. The
    // top-right corner was 100 pixels right of and above the pivot, and doubling makes that 200:
    // (230 + 200, 780 - 200).
    corners = wheel.getComponent<RectTransform>()->frame()->screenCorners();
    expectNear(corners[2], {430, 580}, "doubled about the pivot");

    wheel.transform().setLocalScale({1, 1, 1});
    // Canvas y points up, so +20 moves the element to a smaller window y: 780 - 20 = 760.
    wheel.transform().setLocalPosition({10, 20, 0});
    expectNear(wheel.getComponent<RectTransform>()->screenPosition(), {240, 760}, "local position adds canvas units");
}

TEST_F(RectLayout, ScreenAndCanvasPointsConvertBothWays) {
    load(kLayout);
    setScreen(1280, 720);
    const Canvas& canvas = get<Canvas>("Canvas");
    expectNear(canvas.size(), {1920, 1080}, "canvas units");
    // Window y = 720 is the bottom edge and maps to canvas y = 0, so the conversion flips the axis
    // as well as dividing by the scale.
    expectNear(canvas.screenToCanvas({0, 720}), {0, 0}, "bottom-left");
    expectNear(canvas.screenToCanvas({1280, 0}), {1920, 1080}, "top-right");
    // The point is off both the centre and the edges, so a flip or scale missing from one
    // direction would show.
    expectNear(canvas.canvasToScreen(canvas.screenToCanvas({123, 456})), {123, 456}, "round trip");
}

}  // namespace cs::test
