/*
 * Tests how UiSystem finds the element under a window position and how it routes pointer events to
 * handlers. All tests share one scene with two pedals, a button partly under a cover, a background
 * that takes no raycasts and a hidden dialog on a higher canvas. Raycast tests compare the object
 * returned, while handler tests send pointer calls by id and read the log a PointerProbe kept. The
 * two differ in one way that matters: the hit object is the topmost graphic, but the event may go
 * to one of its ancestors.
 */
#include <gtest/gtest.h>

#include "TestHandlers.h"
#include "UiTestSupport.h"
#include "core/ui/Button.h"
#include "core/ui/Image.h"

namespace cs::test {

namespace {

// At 2340x1080 one canvas unit is one pixel; window y = 1080 − canvas y.
const char* kControls = R"(
{ "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
  { "name": "Background", "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
    "components": [ { "type": "Image", "raycastTarget": false } ] },
  { "name": "Accelerate", "rect": { "anchorMin": [1, 0], "anchorMax": [1, 0], "anchoredPosition": [-230, 330], "sizeDelta": [300, 300] },
    "components": [ { "type": "Image" }, { "type": "PointerProbe" } ] },
  { "name": "Decelerate", "rect": { "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [230, 300], "sizeDelta": [300, 300] },
    "components": [ { "type": "Image" }, { "type": "PointerProbe" } ] },
  { "name": "Button", "rect": { "anchoredPosition": [0, 0], "sizeDelta": [400, 120] },
    "components": [ { "type": "Image" }, { "type": "Button" } ],
    "children": [ { "name": "Label", "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
                    "components": [ { "type": "Image" } ] } ] },
  { "name": "Cover", "rect": { "anchoredPosition": [150, 0], "sizeDelta": [200, 200] }, "components": [ { "type": "Image" } ] }
] },
{ "name": "Popup", "components": [ { "type": "Canvas", "sortingOrder": 5 } ], "children": [
  { "name": "Dialog", "active": false, "rect": { "anchoredPosition": [-800, 0], "sizeDelta": [300, 300] },
    "components": [ { "type": "Image" }, { "type": "PointerProbe" } ] } ] }
)";

// Worked out from the scene: the right pedal is anchored at the bottom right corner, so x = 2340 -
// 230 = 2110 and y = 1080 - 330 = 750. The left one is at x 230 and y = 1080 - 300 = 780. These
// must change together with the rects above.
const Vec2 kAccelerate{2110, 750};
const Vec2 kDecelerate{230, 780};
const Vec2 kButton{1170, 540};
// Only the background covers this point, since the cover ends 100 units from the middle of the
// screen and this is 340 away.
const Vec2 kEmpty{1170, 200};

}  // namespace

class UiRaycast : public UiScene {
protected:
    void SetUp() override {
        load(kControls);
        setScreen(2340, 1080);
    }
};

TEST_F(UiRaycast, HitsVisibleElementsAndMissesHiddenOnes) {
    EXPECT_EQ(ui().raycast(kAccelerate), &object("Canvas/Accelerate"));
    EXPECT_TRUE(ui().isPointerOverUi(kAccelerate));
    EXPECT_FALSE(ui().isPointerOverUi(kEmpty)) << "the full-screen background is not a raycast target";

    object("Canvas/Accelerate").setActive(false);
    EXPECT_FALSE(ui().isPointerOverUi(kAccelerate)) << "a hidden control is not hit";
    object("Canvas/Accelerate").setActive(true);
    // The object stays active and only its graphic is disabled, which must be enough to stop the
    // hit.
    get<Image>("Canvas/Accelerate").setEnabled(false);
    EXPECT_FALSE(ui().isPointerOverUi(kAccelerate)) << "a disabled graphic is not hit";
    get<Image>("Canvas/Accelerate").setEnabled(true);
    get<Image>("Canvas/Accelerate").raycastTarget = false;
    EXPECT_FALSE(ui().isPointerOverUi(kAccelerate));
}

TEST_F(UiRaycast, TheTopmostElementIsHitFirst) {
    // The label child is drawn over its button; "Cover", a later sibling, over both where they overlap.
    EXPECT_EQ(ui().raycast({1170 - 150, 540}), &object("Canvas/Button/Label"));
    // The button spans x 970 to 1370 and the cover 1220 to 1420, so 1270 lies on both, while 1020
    // above is clear of the cover.
    EXPECT_EQ(ui().raycast({1170 + 100, 540}), &object("Canvas/Cover"));
    const auto all = ui().raycastAll({1170 + 100, 540});
    // Results run from topmost to lowest: the cover, the label, then its button. The background is
    // left out because it is not a raycast target.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1], &object("Canvas/Button/Label"));
    EXPECT_EQ(all[2], &object("Canvas/Button"));

    // A canvas with a higher sorting order is above, wherever it sits in the scene.
    object("Popup/Dialog").setActive(true);
    EXPECT_EQ(ui().raycast({1170 - 800, 540}), &object("Popup/Dialog"));
}

TEST_F(UiRaycast, PointerOverUiFollowsTheLastReportedPosition) {
    // Without an argument the query uses the last position a pointer reported, so before any input
    // it must answer false.
    EXPECT_FALSE(ui().isPointerOverUi()) << "no pointer yet";
    ui().pointerDown(0, kButton);
    EXPECT_TRUE(ui().isPointerOverUi());
    ui().pointerMove(0, kEmpty);
    EXPECT_FALSE(ui().isPointerOverUi());
}

class PointerHandlers : public UiRaycast {};

TEST_F(PointerHandlers, DownAndUpReachTheControlTheFingerPressed) {
    auto& acc = get<PointerProbe>("Canvas/Accelerate");
    auto& dec = get<PointerProbe>("Canvas/Decelerate");
    ui().pointerDown(1, kAccelerate);
    ui().pointerDown(2, kDecelerate);  // a second finger on the brake
    // The two fingers overlap in time, so each pointer id has to keep its own pressed control.
    ui().pointerMove(1, kAccelerate + Vec2{5, 5});
    ui().pointerUp(2, kDecelerate);
    // The up still goes to the control that was pressed, although the finger is now over nothing;
    // only the click needs both ends on the same control.
    ui().pointerUp(1, kEmpty);  // slid off the pedal before lifting
    EXPECT_EQ(acc.log, (std::vector<std::string>{"down1", "drag1", "up1"})) << "no click: it came up elsewhere";
    EXPECT_EQ(dec.log, (std::vector<std::string>{"down2", "up2", "click2"}));
}

TEST_F(PointerHandlers, AControlHiddenWhilePressedGetsNoPointerUp) {
    auto& acc = get<PointerProbe>("Canvas/Accelerate");
    ui().pointerDown(0, kAccelerate);
    object("Canvas/Accelerate").setActive(false);  // the level ended and hid the controls
    // Lifting at the very place of the press gives neither up nor click, because hiding the
    // control ended the press.
    ui().pointerUp(0, kAccelerate);
    EXPECT_EQ(acc.log, (std::vector<std::string>{"down0"}));
    object("Canvas/Accelerate").setActive(true);
    ui().pointerDown(0, kAccelerate);
    ui().pointerCancel(0);
    // The log carries over, so the first down is from the hidden press. Showing the control again
    // does not bring that press back.
    EXPECT_EQ(acc.log, (std::vector<std::string>{"down0", "down0", "up0"})) << "cancel: up without a click";
}

TEST_F(PointerHandlers, EventsBubbleToTheNearestAncestorWithAHandler) {
    // The dialog's picture has no handler; the probe on the dialog object receives the event.
    object("Popup/Dialog").setActive(true);
    // Created as a child of the dialog, so it is drawn over it and becomes the raycast hit.
    SceneObject& picture = scene().createObject("Picture", &object("Popup/Dialog"));
    picture.addComponent<Image>();
    EXPECT_EQ(ui().raycast({1170 - 800, 540}), &picture);
    // Using an id other than the default shows that the pointer id reaches the handler unchanged.
    tap({1170 - 800, 540}, 7);
    EXPECT_EQ(get<PointerProbe>("Popup/Dialog").log, (std::vector<std::string>{"down7", "up7", "click7"}));
    tap(kEmpty);  // nothing there: nothing happens
    EXPECT_EQ(get<PointerProbe>("Popup/Dialog").log.size(), 3u);
}

}  // namespace cs::test
