/*
 * Drives buttons in scenes loaded from JSON with pointer events and frames, then checks the calls
 * a bound target recorded and the geometry, tints and log messages that result. The base fixture
 * loads a two-button dialog on a fixed screen size, so its tests can tap known pixels. The
 * scripted fixture builds on it: a parsed text script plays through the static Input, which the
 * engine's poll step advances and forwards to the interface, so those clicks need frames to run.
 * Input is shared by the whole process, so that fixture resets it before and after each test.
 */
#include <gtest/gtest.h>

#include "TestHandlers.h"
#include "UiTestSupport.h"
#include "core/foundation/Log.h"
#include "core/render/Overlay2D.h"
#include "core/ui/Button.h"
#include "core/ui/Image.h"
#include "core/ui/UiInput.h"
#include "core/input/Input.h"
#include "core/input/ScriptedInput.h"

namespace cs::test {

namespace {

const char* kDialog = R"(
{ "name": "Target", "components": [ { "type": "CallTarget" } ] },
{ "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
  { "name": "YesButton", "rect": { "anchoredPosition": [-300, 0], "sizeDelta": [300, 120] },
    "components": [ { "type": "Image", "color": "#2A8CFF" },
                    { "type": "Button", "onClick": [ { "target": "@/Target", "method": "CallTarget.ping" } ] } ] },
  { "name": "QualityButton", "rect": { "anchoredPosition": [300, 0], "sizeDelta": [300, 120] },
    "components": [ { "type": "Image" },
                    { "type": "Button", "onClick": [ { "target": "@/Target", "method": "CallTarget.setLevel", "intArg": 3 },
                                                     { "target": "@/Target", "method": "CallTarget.say", "stringArg": "hi" } ] } ] }
] }
)";

// Half of the 2340 x 1080 screen is (1170, 540); the anchored offsets of -300 and 300 put the
// button centres at x 870 and 1470.
const Vec2 kYes{1170 - 300, 540};
const Vec2 kQuality{1170 + 300, 540};

}  // namespace

class Buttons : public UiScene {
protected:
    void SetUp() override {
        load(kDialog);
        setScreen(2340, 1080);
    }
    Button& yes() { return get<Button>("Canvas/YesButton"); }
    CallTarget& target() { return get<CallTarget>("Target"); }
};

TEST_F(Buttons, ClickListenersAreAddedAndAllRemovedWhileBoundCallsStay) {
    int a = 0, b = 0;
    yes().onClick.addListener([&] { ++a; });
    yes().onClick.addListener([&] { ++b; });
    tap(kYes);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(target().calls, (std::vector<std::string>{"ping"})) << "the call bound in the scene runs first";

    yes().onClick.removeAllListeners();
    EXPECT_EQ(yes().onClick.listenerCount(), 0);
    tap(kYes);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(target().calls.size(), 2u) << "removing listeners keeps the scene's bound calls";
}

TEST_F(Buttons, BoundCallsPassTheirFixedArguments) {
    tap(kQuality);
    EXPECT_EQ(target().calls, (std::vector<std::string>{"level 3", "say hi"}));
}

// One pointer goes down on one button and up on the other, and neither may count it as a click.
// The disabled tap then shows that blocking and clicking are separate: the button still covers
// what lies behind it.
TEST_F(Buttons, AClickNeedsDownAndUpOnTheSameInteractableButton) {
    int clicks = 0;
    yes().onClick.addListener([&] { ++clicks; });
    ui().pointerDown(0, kYes);
    ui().pointerUp(0, kQuality);  // slid onto the other button
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(get<CallTarget>("Target").calls.empty()) << "the other button was not clicked either";

    yes().setInteractable(false);
    tap(kYes);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(ui().isPointerOverUi(kYes)) << "a disabled button still blocks taps behind it";
    yes().setInteractable(true);
    tap(kYes);
    EXPECT_EQ(clicks, 1);
}

TEST_F(Buttons, AHeadlessFrameBuildsNoGeometryButTapsStillClick) {
    frames(1);
    EXPECT_FALSE(scene().system<Overlay2D>().batches().empty()) << "a presented frame draws the dialog";
    // Batches are rebuilt by a frame, so each change of the flag needs one frame before it shows.
    // The tap comes while the list is empty, which proves that hit testing does not rely on drawn
    // geometry.
    engine.headless = true;
    frames(1);
    EXPECT_TRUE(scene().system<Overlay2D>().batches().empty()) << "nobody sees a headless frame";
    tap(kYes);
    EXPECT_EQ(target().calls.size(), 1u);
    engine.headless = false;
    frames(1);
    EXPECT_FALSE(scene().system<Overlay2D>().batches().empty());
}

TEST_F(Buttons, ListenersMayRemoveThemselvesAndDieWithTheirOwner) {
    int once = 0, owned = 0;
    // Declared before the lambda and captured by reference, because the handle is known only once
    // addListener has returned. The listener then removes itself while the click is still calling
    // listeners.
    UiListeners<>::Handle h = 0;
    h = yes().onClick.addListener([&] {
        ++once;
        yes().onClick.removeListener(h);
    });
    SceneObject& owner = scene().createObject("Owner");
    yes().onClick.addListener(owner.addComponent<CallTarget>(), [&] { ++owned; });
    tap(kYes);
    scene().destroy(owner);
    // The second tap waits for a frame after the destruction, so the test makes no claim about a
    // click in the same frame.
    frames(1);
    tap(kYes);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(owned, 1) << "a listener owned by a destroyed component is dropped";
}

TEST_F(Buttons, PressedAndDisabledTintTheTargetGraphic) {
    Image& image = get<Image>("Canvas/YesButton");
    ui().pointerDown(0, kYes);
    // Ten frames pass before each comparison, so only the settled tint is checked.
    frames(10);
    EXPECT_EQ(image.tint, yes().colors.pressed);
    ui().pointerMove(0, {10, 10});
    frames(10);
    EXPECT_EQ(image.tint, yes().colors.normal) << "dragged off: no longer shown pressed";
    // Released off the button first, so the disabled tint is checked with no pointer held down.
    ui().pointerUp(0, {10, 10});
    yes().setInteractable(false);
    frames(10);
    EXPECT_EQ(image.tint, yes().colors.disabled);
    // The states change only the tint; the colour still equals the scene's #2A8CFF, that is
    // 42/255, 140/255 and 1.
    EXPECT_EQ(image.color, Color(0x2A / 255.0f, 0x8C / 255.0f, 1.0f, 1.0f)) << "the authored colour is untouched";
}

TEST_F(Buttons, ABadBindingIsReportedWithTheObjectPathWhenTheSceneLoads) {
    // Capturing starts before the load because the bindings are reported while the scene is built.
    // The two bindings fail differently: the first names an unregistered method, the second a
    // registered one whose component the target object lacks.
    LogCapture log;
    load(R"({ "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
      { "name": "Play", "components": [ { "type": "Image" },
        { "type": "Button", "onClick": [ { "target": "@/Canvas", "method": "Game.play" },
                                         { "target": "@/Canvas", "method": "CallTarget.ping" } ] } ] } ] })");
    EXPECT_TRUE(log.contains("/Canvas/Play [Button].onClick[0]: no method \"Game.play\" is registered", LogLevel::Error));
    EXPECT_TRUE(log.contains("/Canvas/Play [Button].onClick[1]: the target /Canvas has no", LogLevel::Error));
    tap({1170, 540});  // the bad calls are skipped, nothing breaks
}

// Scripted clicks name the button instead of its pixels, as headless runs of the menus do.
class ScriptedClicks : public Buttons {
protected:
    void SetUp() override {
        Buttons::SetUp();
        Input::reset();
        resolveScriptedClicks(engine);
        // Input advances by a fixed 1/60 s before it is fed to the interface, so the interface
        // sees this frame's events and script times convert exactly to frame counts.
        engine.pollInput = [this] {
            Input::beginFrame(1.0f / 60.0f);
            feedUiFromInput(scene());
        };
    }
    void TearDown() override {
        Input::setClickResolver(nullptr);
        Input::reset();
    }
    // A failed ASSERT returns from this helper only; the calling test carries on with no script
    // playing, though it is marked as failed.
    void play(const char* text) {
        std::string error;
        std::optional<ScriptedInput> script = ScriptedInput::parse(text, error);
        ASSERT_TRUE(script) << error;
        Input::play(std::make_shared<ScriptedInput>(std::move(*script)));
    }
};

TEST_F(ScriptedClicks, AClickTapsTheCentreOfTheNamedButtonByNameOrPathEnd) {
    // At 200 above the centre, the 120 high button no longer covers kYes, so a click on its old
    // pixels would miss.
    object("Canvas/YesButton").transform().setLocalPosition({-300, 200, 0});  // moved: the script follows
    play("0 click YesButton\n0.5 click Canvas/QualityButton\n");
    frames(3);
    EXPECT_TRUE(target().calls.empty()) << "the click comes up 0.05 s after it went down";
    frames(2);
    EXPECT_EQ(target().calls, (std::vector<std::string>{"ping"}));
    // 45 frames in total make 0.75 s, past the second click's release at about 0.55 s.
    frames(40);
    EXPECT_EQ(target().calls, (std::vector<std::string>{"ping", "level 3", "say hi"}));
    EXPECT_TRUE(Input::scriptError().empty()) << Input::scriptError();
    EXPECT_FALSE(Input::scriptRunning());
}

TEST_F(ScriptedClicks, AClickOnNothingActiveStopsTheScriptWithAnErrorNamingIt) {
    struct Case {
        std::string script;
        std::string message;
    };
    // 1 << 20 is 1048576 bytes, the count the message must give beside the first 120 characters.
    const std::string huge(1u << 20, 'A');
    // The cases cover an inactive object, an unknown name with a space, a path whose last part
    // exists but under another parent, control bytes, and an overlong name. Each message is
    // matched as a part of the error.
    const Case cases[] = {
        {"0 click QualityButton\n0.2 click YesButton\n",
         "click \"QualityButton\": no active interface object of that name in the scene \"Test\" (there is one, but it or a parent is inactive"},
        {"0 click \"Start Button\"\n0.2 click YesButton\n", "click \"Start Button\": no active interface object of that name in the scene"},
        {"0 click Other/YesButton\n0.2 click YesButton\n", "click \"Other/YesButton\": no active interface object of that name in the scene \"Test\" (no object has that name)"},
        // A name from the script reaches the log escaped, and a long one cut, once.
        {"0 click Bad\x1b[31mName\x07\n", "click \"Bad\\x1b[31mName\\x07\": no active interface object of that name"},
        {"0 click " + huge + "\n", "click \"" + huge.substr(0, 120) + "\"... (1048576 bytes): no active interface object of that name"},
    };
    object("Canvas/QualityButton").setActive(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script.substr(0, 40));
        // The scene and its target are shared by the cases, so earlier calls are cleared.
        target().calls.clear();
        LogCapture log;
        play(c.script.c_str());
        // 30 frames are 0.5 s, enough for the second click at 0.2 s to have landed had the script
        // gone on.
        frames(30);
        const std::string& error = Input::scriptError();
        EXPECT_NE(error.find(c.message), std::string::npos) << error.substr(0, 400);
        EXPECT_LT(error.size(), 400u) << "the name is cut";
        EXPECT_EQ(error.find('\x1b'), std::string::npos) << "no control byte reaches the terminal";
        // Equal first and last positions mean one occurrence at most; cases without the word pass
        // because both searches return npos.
        EXPECT_EQ(error.find("Name"), error.rfind("Name")) << "the name is said once: " << error.substr(0, 400);
        EXPECT_TRUE(target().calls.empty()) << "nothing after the failed click runs";
        EXPECT_FALSE(Input::scriptRunning());
        EXPECT_TRUE(log.contains("the script stops here", LogLevel::Error));
    }
}

}  // namespace cs::test
