/*
 * Drives a Slider through its setters and through simulated pointer input, checking the value, the
 * change events and the anchors of the fill and handle. Each test loads a one-slider scene and
 * sets the screen size before any pointer call, because positions are worked out in window pixels.
 * Listeners append to a local vector, so the tests see how many events arrived as well as their
 * values.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "core/ui/RectTransform.h"
#include "core/ui/Slider.h"

namespace cs::test {

namespace {

// A 1000-unit track centred on the screen: x 670..1670 at 2340x1080.
std::string sliderScene(const char* extra = "") {
    // The text in extra lands inside the Slider component's JSON object, right after handleRect,
    // so it must start with a comma. Empty text leaves a slider authored at 0.25 with its other
    // settings at their defaults.
    return std::string(R"(
{ "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
  { "name": "RedSlider", "rect": { "sizeDelta": [1000, 60] },
    "components": [ { "type": "Image" }, { "type": "Slider", "value": 0.25, "fillRect": "@./Fill", "handleRect": "@./HandleArea/Handle" )") +
           extra + R"( } ],
    "children": [
      { "name": "Fill", "rect": { "anchorMin": [0, 0], "anchorMax": [0, 1], "sizeDelta": [0, 0] }, "components": [ { "type": "Image" } ] },
      { "name": "HandleArea", "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] }, "children": [
        { "name": "Handle", "rect": { "anchorMin": [0, 0], "anchorMax": [0, 1], "sizeDelta": [80, 40] }, "components": [ { "type": "Image" } ] } ] } ] } ] }
)";
}

constexpr float kTrackLeft = 670, kTrackWidth = 1000, kTrackY = 540;

}  // namespace

class Sliders : public UiScene {
protected:
    Slider& slider() { return get<Slider>("Canvas/RedSlider"); }
};

TEST_F(Sliders, ValueChangesAreClampedAndReportedOnce) {
    load(sliderScene());
    setScreen(2340, 1080);
    std::vector<float> seen;
    slider().onValueChanged.addListener([&](float v) { seen.push_back(v); });
    slider().setValue(0.5f);
    slider().setValue(0.5f);   // unchanged: no event
    slider().setValue(7.0f);   // clamped to 1
    slider().setValue(-1.0f);  // clamped to 0
    slider().setValueWithoutNotify(0.3f);
    // Five calls give three events; the silent 0.3 is missing here, yet the fill and handle
    // anchors below must still move to it.
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 1.0f, 0.0f}));
    EXPECT_FLOAT_EQ(slider().getValue(), 0.3f);
    EXPECT_FLOAT_EQ(get<RectTransform>("Canvas/RedSlider/Fill").anchorMax.x, 0.3f) << "the fill follows the value";
    EXPECT_FLOAT_EQ(get<RectTransform>("Canvas/RedSlider/HandleArea/Handle").anchorMin.x, 0.3f);
}

TEST_F(Sliders, PressingTheTrackJumpsAndDraggingFollowsTheFinger) {
    load(sliderScene());
    setScreen(2340, 1080);
    std::vector<float> seen;
    slider().onValueChanged.addListener([&](float v) { seen.push_back(v); });
    ui().pointerDown(0, {kTrackLeft + 0.8f * kTrackWidth, kTrackY});
    ui().pointerMove(0, {kTrackLeft + 0.6f * kTrackWidth, kTrackY + 200});  // off the track vertically still drags
    // Two track widths from the left end is past the right end, so the value stops at 1. Lifting
    // at the same spot must add no fourth event.
    ui().pointerMove(0, {kTrackLeft + 2 * kTrackWidth, kTrackY});
    ui().pointerUp(0, {kTrackLeft + 2 * kTrackWidth, kTrackY});
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NEAR(seen[0], 0.8f, 1e-4f);
    EXPECT_NEAR(seen[1], 0.6f, 1e-4f);
    EXPECT_NEAR(seen[2], 1.0f, 1e-4f);
    ui().pointerMove(0, {kTrackLeft, kTrackY});  // released: moving no longer drags
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(Sliders, GrabbingTheHandleOffCentreDoesNotJump) {
    load(sliderScene());
    setScreen(2340, 1080);
    const float handleX = kTrackLeft + 0.25f * kTrackWidth;
    // The handle is 80 wide and centred at 920, so a press at 950 lands on it and the value stays
    // 0.25. The grab offset is kept while dragging: 100 units further is 0.1 of the track, giving
    // 0.35.
    ui().pointerDown(0, {handleX + 30, kTrackY});
    EXPECT_FLOAT_EQ(slider().getValue(), 0.25f);
    ui().pointerMove(0, {handleX + 130, kTrackY});
    EXPECT_NEAR(slider().getValue(), 0.35f, 1e-4f);
}

TEST_F(Sliders, RangeWholeNumbersAndDirectionShapeTheValue) {
    load(sliderScene(R"(, "minValue": 1, "maxValue": 5, "wholeNumbers": true, "direction": 1)"));
    setScreen(2340, 1080);
    EXPECT_FLOAT_EQ(slider().getValue(), 1.0f) << "an authored value below the range is clamped on load";
    ui().pointerDown(0, {kTrackLeft + 0.3f * kTrackWidth, kTrackY});  // right to left: 70 % of the way
    EXPECT_FLOAT_EQ(slider().getValue(), 4.0f);                        // 1 + 0.7 × 4 = 3.8, rounded
    // Normalized within the range: (4 - 1) / (5 - 1) = 0.75. Filling from the right then puts the
    // fill's left anchor at 1 - 0.75 = 0.25.
    EXPECT_FLOAT_EQ(slider().normalizedValue(), 0.75f);
    EXPECT_FLOAT_EQ(get<RectTransform>("Canvas/RedSlider/Fill").anchorMin.x, 0.25f) << "filled from the right";
    slider().interactable = false;
    ui().pointerUp(0, {0, 0});
    // With this direction the left end stands for the maximum, 5, so a press that got through
    // would change the 4.
    ui().pointerDown(0, {kTrackLeft, kTrackY});
    EXPECT_FLOAT_EQ(slider().getValue(), 4.0f);
}

}  // namespace cs::test
