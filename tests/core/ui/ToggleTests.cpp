/*
 * Tests toggles in a group and alone, through taps, setters and the state they are authored with.
 * The grouped tests load a generated panel of five toggles whose change events are bound in JSON
 * to a CallTarget, so its call list shows which toggles reported and in what order. A frame must
 * run after loading before the group's rule can be checked, as start is when the group settles
 * which toggle is on.
 */
#include <gtest/gtest.h>

#include "TestHandlers.h"
#include "UiTestSupport.h"
#include "core/ui/Image.h"
#include "core/ui/Toggle.h"
#include "core/ui/ToggleGroup.h"

namespace cs::test {

namespace {

// Five paint targets in one group, as in the garage's paint window; all start off.
std::string paintPanel(bool allowSwitchOff, const char* secondOn = "false") {
    // Toggles sit 300 apart, at x offsets -600, -300, 0, 300 and 600 from the centre. The secondOn
    // text is pasted in as the isOn value of index 1 only, and a comma goes before each entry but
    // the first to keep the JSON array valid.
    std::string toggles;
    const char* names[] = {"PrimaryPaintToggle", "SecondaryPaintToggle", "RimsPaintToggle", "CalipersPaintToggle", "WindowsPaintToggle"};
    for (int i = 0; i < 5; ++i) {
        if (i) toggles += ",";
        toggles += std::string(R"({ "name": ")") + names[i] + R"(", "rect": { "anchoredPosition": [)" + std::to_string(-600 + 300 * i) +
                   R"(, 0], "sizeDelta": [200, 100] }, "components": [ { "type": "Image" },
              { "type": "Toggle", "isOn": )" + (i == 1 ? secondOn : "false") + R"(, "group": "@..", "graphic": "@./Check",
                "onValueChanged": [ { "target": "@/Target", "method": "CallTarget.toggled", "objectArg": "@." } ] } ],
              "children": [ { "name": "Check", "components": [ { "type": "Image", "sprite": "check" } ] } ] })";
    }
    return std::string(R"({ "name": "Target", "components": [ { "type": "CallTarget" } ] },
      { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
        { "name": "PaintOptionsToggleGroup", "components": [ { "type": "ToggleGroup", "allowSwitchOff": )") +
           (allowSwitchOff ? "true" : "false") + R"( } ], "children": [ )" + toggles + "] } ] }";
}

// Must match the spacing in paintPanel: 1170 is the middle of a 2340 wide screen, so index 0 is at
// 570 and index 4 at 1770.
Vec2 toggleAt(int i) { return {1170.0f - 600 + 300 * static_cast<float>(i), 540}; }

}  // namespace

class Toggles : public UiScene {
protected:
    // Relies on the group's children being created in the order of the names array.
    Toggle& toggle(int i) { return *object("Canvas/PaintOptionsToggleGroup").child(i).getComponent<Toggle>(); }
    int onCount() {
        int n = 0;
        for (int i = 0; i < 5; ++i) n += toggle(i).isOn ? 1 : 0;
        return n;
    }
    std::vector<std::string>& calls() { return get<CallTarget>("Target").calls; }
};

TEST_F(Toggles, AGroupKeepsExactlyOneOnWhenItMayNotSwitchOff) {
    load(paintPanel(false));
    setScreen(2340, 1080);
    frames(1);  // start: the group turns its first toggle on
    EXPECT_TRUE(toggle(0).isOn);
    EXPECT_EQ(onCount(), 1);

    // Drops whatever was recorded during start, so the list below holds the tap's events alone.
    calls().clear();
    tap(toggleAt(2));
    EXPECT_TRUE(toggle(2).isOn);
    EXPECT_EQ(onCount(), 1);
    // The order matters: the toggle losing its place reports off before the new one reports on.
    EXPECT_EQ(calls(), (std::vector<std::string>{"toggle PrimaryPaintToggle off", "toggle RimsPaintToggle on"}));

    tap(toggleAt(2));
    EXPECT_TRUE(toggle(2).isOn) << "the only toggle on stays on";
    // The group refuses a switch-off from code just as it refuses the tap.
    toggle(2).setIsOn(false);
    EXPECT_TRUE(toggle(2).isOn);

    toggle(4).setIsOn(true);  // from code, as resetting the paint window does
    EXPECT_EQ(onCount(), 1);
    EXPECT_TRUE(toggle(4).isOn);
    toggle(0).setIsOnWithoutNotify(true);
    EXPECT_EQ(onCount(), 1);
    // Toggle 0 took over silently, so the last recorded call is still the one from switching on
    // toggle 4.
    EXPECT_EQ(calls().back(), "toggle WindowsPaintToggle on") << "no events without notify";
}

TEST_F(Toggles, AGroupThatAllowsSwitchOffMayHaveNoneOn) {
    load(paintPanel(true));
    setScreen(2340, 1080);
    frames(1);
    EXPECT_EQ(onCount(), 0);
    tap(toggleAt(1));
    tap(toggleAt(3));
    // The tap on 3 replaced 1, so the group still holds at most one; the next tap on 3 can then
    // leave none.
    EXPECT_EQ(onCount(), 1);
    tap(toggleAt(3));
    EXPECT_EQ(onCount(), 0);
    toggle(0).setIsOn(true);
    get<ToggleGroup>("Canvas/PaintOptionsToggleGroup").setAllTogglesOff();
    EXPECT_EQ(onCount(), 0);
}

TEST_F(Toggles, StartKeepsOnlyTheFirstOfSeveralOnAndTheCheckMarkFollows) {
    std::string scene = paintPanel(false, "true");
    // The fourth toggle starts on as well as the second.
    const std::string fourth = "\"CalipersPaintToggle\"";
    // The inner search finds the fourth toggle's name and the outer one the first isOn after it,
    // so the earlier toggles' values are left alone.
    const size_t at = scene.find("\"isOn\": false", scene.find(fourth));
    scene.replace(at, std::string("\"isOn\": false").size(), "\"isOn\": true");
    load(scene);
    setScreen(2340, 1080);
    frames(1);
    EXPECT_TRUE(toggle(1).isOn);
    EXPECT_FALSE(toggle(3).isOn);
    EXPECT_EQ(onCount(), 1);
    auto checkFade = [&](int i) { return object("Canvas/PaintOptionsToggleGroup").child(i).child(0).getComponent<Image>()->fade; };
    EXPECT_EQ(checkFade(1), 1.0f);
    EXPECT_EQ(checkFade(3), 0.0f);
    // Toggle 3 was switched off and its check mark has fade 0, but a tap at its position must
    // still hit something.
    EXPECT_FALSE(ui().raycast(toggleAt(3)) == nullptr) << "the hidden check mark still belongs to the toggle";
}

TEST_F(Toggles, AToggleAloneFlipsOnEveryTapAndReportsTheNewValue) {
    load(R"({ "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
      { "name": "SoundToggle", "components": [ { "type": "Image" }, { "type": "Toggle", "isOn": true } ] } ] })");
    setScreen(2340, 1080);
    Toggle& t = get<Toggle>("Canvas/SoundToggle");
    std::vector<bool> seen;
    t.onValueChanged.addListener([&](bool on) { seen.push_back(on); });
    // The toggle has no rect entry, and a point near the window's corner is still expected to hit
    // it.
    tap({100, 100});
    tap({100, 100});
    // It is authored on, so the first tap reports false and the second true.
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

}  // namespace cs::test
