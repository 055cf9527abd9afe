// Frame-by-frame input state: touch phases, key edges, the named axes and tilt.

#include <gtest/gtest.h>

#include <memory>

#include "core/foundation/Log.h"
#include "core/input/Input.h"
#include "core/input/ScriptedInput.h"

namespace cs {
namespace {

// Drives Input one frame at a time and checks what a game would read in each. Events are pushed by
// hand or played from a ScriptedInput, and beginFrame folds them into the state that the asserts
// read, so the order is push, frame, assert. The fixed step of 1/60 s also sets the pace of script
// times, key smoothing and the emulated tilt, which is why the expected values follow from frame
// counts. Input is static, so state carries over between the steps of a test and the fixture
// resets it around each one.
constexpr float kFrame = 1.0f / 60.0f;

class InputTest : public ::testing::Test {
protected:
    // Resetting at both ends also covers a test that stops early at a failed ASSERT, because the
    // destructor still runs.
    InputTest() { Input::reset(); }
    ~InputTest() override { Input::reset(); }
    static void frame() { Input::beginFrame(kFrame); }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Only queues the change: calls made before the next frame() all land in that same frame,
    // which the tap tests rely on.
    static void key(Key k, bool down) { Input::push(InputEvent::keyChange(k, down)); }
};

TEST_F(InputTest, ScriptedTouchGoesThroughBeganMovedStationaryEnded) {
    auto script = std::make_shared<ScriptedInput>();
    // Script times count from the first frame after play(), which is time 0. The move therefore
    // falls in frame 2 and the release in frame 4, leaving frame 3 without events to show
    // Stationary.
    script->touchDown(0, 7, {100, 200}).touchMove(1 * kFrame, 7, {130, 190}).touchUp(3 * kFrame, 7, {135, 190});
    Input::play(script);

    frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::getTouch(0).fingerId, 0);  // ids are the lowest free number, whatever the device said
    EXPECT_EQ(Input::getTouch(0).position, Vec2(100, 200));
    EXPECT_EQ(Input::getTouch(0).deltaPosition, Vec2(0, 0));

    frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::getTouch(0).deltaPosition, Vec2(30, -10));

    frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::getTouch(0).deltaPosition, Vec2(0, 0));

    frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::getTouch(0).position, Vec2(135, 190));
    // The release brings its own last movement: from (130, 190) to (135, 190) is (5, 0), even
    // though no separate move was sent.
    EXPECT_EQ(Input::getTouch(0).deltaPosition, Vec2(5, 0));
    EXPECT_EQ(Input::getTouch(0).startPosition, Vec2(100, 200));

    // An ended touch is reported for one frame and then dropped from the list.
    frame();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::scriptRunning());
}

// A touch has one phase per frame, so the release waits for the next frame. Otherwise Began would
// be overwritten and code that watches for it would miss the tap.
TEST_F(InputTest, TapInsideOneFrameIsStillSeenAsBeganThenEnded) {
    Input::push(InputEvent::touch(InputEvent::Type::TouchDown, 1, {50, 60}));
    Input::push(InputEvent::touch(InputEvent::Type::TouchUp, 1, {50, 60}));
    frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
    frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, FingerIdsReuseTheLowestFreeNumberAndKeepOrder) {
    using T = InputEvent::Type;
    Input::push(InputEvent::touch(T::TouchDown, 100, {10, 10}));
    Input::push(InputEvent::touch(T::TouchDown, 200, {20, 20}));
    frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::getTouch(0).fingerId, 0);
    EXPECT_EQ(Input::getTouch(1).fingerId, 1);
    EXPECT_EQ(Input::pointerPosition(), Vec2(10, 10));  // the pointer follows the first touch

    Input::push(InputEvent::touch(T::TouchUp, 100, {10, 10}));
    // The first frame reports the lifted finger as Ended, the second removes it. The other touch
    // then moves up to index 0 but keeps fingerId 1, so an index must not be used as an identity
    // across frames.
    frames(2);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).fingerId, 1);

    Input::push(InputEvent::touch(T::TouchDown, 300, {30, 30}));
    frame();
    ASSERT_EQ(Input::touchCount(), 2);
    // The new finger takes the freed number 0 yet goes to the end of the list, which stays in
    // order of arrival and not of fingerId.
    EXPECT_EQ(Input::getTouch(1).fingerId, 0);
    EXPECT_EQ(Input::getTouch(1).phase, TouchPhase::Began);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Stationary);
}

TEST_F(InputTest, KeyEdgesLastOneFrame) {
    key(Key::W, true);
    frame();
    EXPECT_TRUE(Input::getKeyDown(Key::W));
    EXPECT_TRUE(Input::getKey(Key::W));
    EXPECT_FALSE(Input::getKeyUp(Key::W));
    EXPECT_TRUE(Input::anyKeyDown());

    key(Key::W, true);  // a repeated down while held is not a new press
    frame();
    EXPECT_FALSE(Input::getKeyDown(Key::W));
    EXPECT_TRUE(Input::getKey(Key::W));

    key(Key::W, false);
    frame();
    EXPECT_TRUE(Input::getKeyUp(Key::W));
    EXPECT_FALSE(Input::getKey(Key::W));
    frame();
    EXPECT_FALSE(Input::getKeyUp(Key::W));
    EXPECT_FALSE(Input::anyKey());
}

// Unlike a touch, a key shows both edges in the same frame and is never seen as held, so code that
// polls only getKey misses such a press.
TEST_F(InputTest, PressAndReleaseInOneFrameGiveBothEdges) {
    key(Key::Space, true);
    key(Key::Space, false);
    frame();
    EXPECT_TRUE(Input::getKeyDown(Key::Space));
    EXPECT_TRUE(Input::getKeyUp(Key::Space));
    EXPECT_FALSE(Input::getKey(Key::Space));
}

TEST_F(InputTest, LosingFocusReleasesKeysAndCancelsTouches) {
    key(Key::D, true);
    Input::push(InputEvent::touch(InputEvent::Type::TouchDown, 1, {5, 5}));
    // Two frames take the touch past Began, so the cancel below hits an established touch.
    frames(2);
    InputEvent lost;
    lost.type = InputEvent::Type::ReleaseAll;
    Input::push(lost);
    frame();
    EXPECT_TRUE(Input::getKeyUp(Key::D));
    EXPECT_FALSE(Input::getKey(Key::D));
    ASSERT_EQ(Input::touchCount(), 1);
    // Canceled and not Ended, so that a lost focus can be told apart from a finger lifted on
    // purpose.
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(Input::getAxisRaw("Horizontal"), 0.0f);
}

TEST_F(InputTest, HorizontalAxisSmoothsKeysAndReadsRaw) {
    key(Key::D, true);
    frame();
    EXPECT_FLOAT_EQ(Input::getAxisRaw("Horizontal"), 1.0f);
    EXPECT_NEAR(Input::getAxis("Horizontal"), 3.0f * kFrame, 1e-5f);  // sensitivity 3 per second
    // Each frame adds 3 / 60 = 0.05, so ten frames in all give 0.5. The next twenty would reach
    // 1.5, but the value stops at 1.
    frames(9);
    EXPECT_NEAR(Input::getAxis("Horizontal"), 0.5f, 1e-4f);
    frames(20);
    EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), 1.0f);

    key(Key::D, false);
    frames(10);  // gravity 3 per second
    EXPECT_FLOAT_EQ(Input::getAxisRaw("Horizontal"), 0.0f);
    EXPECT_NEAR(Input::getAxis("Horizontal"), 0.5f, 1e-4f);

    // The axis still stands at 0.5 here. Snapping sets it to 0 before the step, giving -0.05; a
    // plain sweep would read 0.45.
    key(Key::Left, true);  // the other way: snaps through 0 instead of sweeping
    frame();
    EXPECT_FLOAT_EQ(Input::getAxisRaw("Horizontal"), -1.0f);
    EXPECT_NEAR(Input::getAxis("Horizontal"), -3.0f * kFrame, 1e-5f);

    key(Key::D, true);  // both ways at once cancel
    frame();
    EXPECT_FLOAT_EQ(Input::getAxisRaw("Horizontal"), 0.0f);
}

TEST_F(InputTest, AnalogSourcesOfTheHorizontalAxis) {
    struct Case {
        const char* name;
        float stick;
        float expected;
    };
    // The middle row fits a dead zone of 0.19 with the rest stretched to the full range: (0.595 -
    // 0.19) / (1 - 0.19) = 0.405 / 0.81 = 0.5. Stretching avoids a jump at the edge of the zone,
    // and the last row shows that full deflection still gives -1.
    const Case cases[] = {
        {"inside the dead zone", 0.1f, 0.0f},
        {"rescaled beyond the dead zone", 0.595f, 0.5f},
        {"full left", -1.0f, -1.0f},
    };
    InputEvent plug;
    plug.type = InputEvent::Type::GamepadConnected;
    // The code is the device's own number, which later events must repeat to reach this pad; it is
    // not an index, as this is the only pad.
    plug.code = 2;
    plug.name = "Test pad";
    Input::push(plug);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputEvent e;
        e.type = InputEvent::Type::GamepadAxisValue;
        e.code = 2;
        e.axis = GamepadAxis::LeftX;
        e.value = c.stick;
        Input::push(e);
        frame();
        EXPECT_NEAR(Input::getAxisRaw("Horizontal"), c.expected, 1e-5f);
        EXPECT_NEAR(Input::getAxis("Horizontal"), c.expected, 1e-5f);  // sticks are not smoothed
        EXPECT_NEAR(Input::getAxisAnalog("Horizontal"), c.expected, 1e-5f);
    }
    EXPECT_EQ(Input::gamepadCount(), 1);

    InputEvent unplug;
    unplug.type = InputEvent::Type::GamepadDisconnected;
    unplug.code = 2;
    Input::push(unplug);
    // The scripted value skips the dead zone: 0.25 stays 0.25, where a stick would give (0.25 -
    // 0.19) / 0.81, about 0.07.
    Input::push(InputEvent::axisValue("Horizontal", 0.25f));  // a scripted value acts like a stick
    frame();
    EXPECT_EQ(Input::gamepadCount(), 0);
    EXPECT_FLOAT_EQ(Input::getAxisRaw("Horizontal"), 0.25f);
    EXPECT_FLOAT_EQ(Input::getAxisAnalog("Horizontal"), 0.25f);

    key(Key::A, true);  // a key outweighs the stick in the raw value, never in the analog part
    frame();
    EXPECT_FLOAT_EQ(Input::getAxisRaw("Horizontal"), -1.0f);
    EXPECT_FLOAT_EQ(Input::getAxisAnalog("Horizontal"), 0.25f);
    // A scripted axis value holds until it is replaced, as the frame before showed, so it has to
    // be set to 0 explicitly. A is still down, which leaves the key as the only source.
    Input::push(InputEvent::axisValue("Horizontal", 0));
    frame();
    EXPECT_FLOAT_EQ(Input::getAxisAnalog("Horizontal"), 0.0f) << "keys alone have no analog part";
    EXPECT_FLOAT_EQ(Input::getAxisAnalog("Mouse X"), 0.0f);
}

TEST_F(InputTest, MouseAxesReadTheFirstTouchsDragWithYUp) {
    using T = InputEvent::Type;
    Input::push(InputEvent::touch(T::TouchDown, 1, {100, 100}));
    frame();
    // The drag is (20, -30) pixels. At 0.1 per pixel that gives 2 across, and 3 up because pixel y
    // grows downwards.
    Input::push(InputEvent::touch(T::TouchMove, 1, {120, 70}));
    frame();
    EXPECT_FLOAT_EQ(Input::getAxisRaw("Mouse X"), 2.0f);
    EXPECT_FLOAT_EQ(Input::getAxisRaw("Mouse Y"), 3.0f);
    frame();
    EXPECT_FLOAT_EQ(Input::getAxis("Mouse X"), 0.0f);
}

TEST_F(InputTest, LeftMouseButtonActsAsOneTouchAndHoverIsNoDrag) {
    InputEvent move;
    move.type = InputEvent::Type::PointerMove;
    move.position = {300, 300};
    Input::push(move);
    frame();
    // The second move gives the pointer a 40 pixel step with no button down. Were hovering counted
    // as a drag, Mouse X would read 4.
    move.position = {340, 300};
    Input::push(move);
    frame();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FLOAT_EQ(Input::getAxis("Mouse X"), 0.0f);
    EXPECT_EQ(Input::pointerPosition(), Vec2(340, 300));

    InputEvent button;
    button.type = InputEvent::Type::MouseButton;
    button.code = 0;
    button.down = true;
    button.position = {340, 300};
    Input::push(button);
    frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::getMouseButtonDown(0));

    move.position = {350, 320};
    Input::push(move);
    frame();
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Moved);
    EXPECT_FLOAT_EQ(Input::getAxis("Mouse X"), 1.0f);
    EXPECT_FLOAT_EQ(Input::getAxis("Mouse Y"), -2.0f);

    button.down = false;
    button.position = {350, 320};
    Input::push(button);
    frame();
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::getMouseButtonUp(0));
}

TEST_F(InputTest, TiltIsEmulatedFromTheHorizontalKeysUntilASensorSpeaks) {
    frame();
    EXPECT_EQ(Input::acceleration(), Vec3(0, 0, -1));  // flat, face up
    EXPECT_FALSE(Input::hasAccelerometer());

    key(Key::Right, true);
    frames(6);  // 3 g/s for 0.1 s
    EXPECT_NEAR(Input::acceleration().x, 0.3f, 1e-4f);
    // The tilt stops at 0.5 g sideways, and z shrinks to about -0.87 so that the vector keeps the
    // length of 1 g that a device at rest would measure.
    frames(30);
    EXPECT_NEAR(Input::acceleration().x, 0.5f, 1e-5f);
    EXPECT_NEAR(Input::acceleration().magnitude(), 1.0f, 1e-5f);

    auto script = std::make_shared<ScriptedInput>();
    // Right is still held, so this also shows that one sensor sample turns the emulation off. The
    // reading comes back exactly as given, not scaled to length 1.
    script->tilt(0, {0.02f, 0.1f, -0.99f});
    Input::play(script);
    frame();
    EXPECT_TRUE(Input::hasAccelerometer());
    EXPECT_EQ(Input::acceleration(), Vec3(0.02f, 0.1f, -0.99f));
}

TEST_F(InputTest, ActionsAnswerTheirBindingsAloneAndTheSteeringAxisFollows) {
    // Neither this event nor the button events below set a code, so they share the default one and
    // refer to the same pad.
    InputEvent plug;
    plug.type = InputEvent::Type::GamepadConnected;
    Input::push(plug);
    frame();
    // Gives the key one frame down and one frame up, so the next check starts with nothing held.
    // True means that the action and the steering axis both answered.
    auto press = [](Key k) {
        key(k, true);
        frame();
        const bool held = Input::getAction("Right") && Input::getAxisRaw("Horizontal") == 1.0f;
        key(k, false);
        frame();
        return held;
    };
    auto button = [](GamepadButton b) {
        InputEvent e;
        e.type = InputEvent::Type::GamepadButtonChange;
        e.button = b;
        e.down = true;
        Input::push(e);
        frame();
        const bool held = Input::getAction("Right") && Input::getAxisRaw("Horizontal") == 1.0f;
        e.down = false;
        Input::push(e);
        frame();
        return held;
    };
    EXPECT_TRUE(press(Key::D));
    EXPECT_TRUE(press(Key::Right));
    EXPECT_TRUE(button(GamepadButton::DpadRight));
    // Binding replaces the whole set, keys and pad controls alike, so D, Right and DpadRight all
    // stop working. The defaults stay available through defaultAction.
    Input::bindAction({"Right", {Key::L}, {PadControl::East}});
    EXPECT_TRUE(press(Key::L));
    EXPECT_FALSE(press(Key::D)) << "the old key no longer steers, nor moves the axis";
    EXPECT_FALSE(press(Key::Right));
    EXPECT_TRUE(button(GamepadButton::East));
    EXPECT_FALSE(button(GamepadButton::DpadRight));
    EXPECT_EQ(Input::defaultAction("Right")->keys, (std::vector<Key>{Key::D, Key::Right}));

    // A rebinding while held lets the action go in the next frame; a held key of the new one keeps it.
    key(Key::L, true);
    key(Key::K, true);
    frame();
    // L and K both stay down to the end, so only the binding changes. K is already held when it
    // takes over and the action goes on without an edge; J is not held, so the next rebinding
    // gives an up edge.
    Input::bindAction({"Right", {Key::K}, {}});
    frame();
    EXPECT_TRUE(Input::getAction("Right"));
    EXPECT_FALSE(Input::getActionUp("Right"));
    Input::bindAction({"Right", {Key::J}, {}});
    frame();
    EXPECT_TRUE(Input::getActionUp("Right"));
}

// The action has to take its edges from the key's edges. It is not held before, during or after
// this frame, so comparing the held state between frames would find no press.
TEST_F(InputTest, AKeyTappedWithinOneFrameStillPressesItsAction) {
    // The browser's back arrives as a press and a release in the same frame.
    Input::push(InputEvent::keyChange(Key::Back, true));
    Input::push(InputEvent::keyChange(Key::Back, false));
    frame();
    EXPECT_TRUE(Input::getActionDown("Pause"));
    EXPECT_TRUE(Input::getActionUp("Pause"));
    EXPECT_FALSE(Input::getAction("Pause"));
    frame();
    EXPECT_FALSE(Input::getActionDown("Pause")) << "once";
    EXPECT_FALSE(Input::getActionUp("Pause"));
}

TEST_F(InputTest, TriggersActAsButtonsWithHysteresis) {
    InputEvent plug;
    plug.type = InputEvent::Type::GamepadConnected;
    Input::push(plug);
    struct Step {
        float value;
        bool held, wentDown;
    };
    // The rows run in order, each starting from the state the last one left. The trigger presses
    // somewhere above 0.3 and up to 0.4, but lets go only below 0.25, so 0.25 still holds although
    // 0.3 did not press. The gap keeps a trigger resting near one threshold from flickering.
    const Step steps[] = {{0.3f, false, false}, {0.4f, true, true}, {0.25f, true, false}, {0.15f, false, false}, {0.5f, true, true}};
    for (const Step& st : steps) {
        SCOPED_TRACE(st.value);
        InputEvent e;
        e.type = InputEvent::Type::GamepadAxisValue;
        e.axis = GamepadAxis::RightTrigger;
        e.value = st.value;
        Input::push(e);
        frame();
        EXPECT_EQ(Input::getAction("Accelerate"), st.held);
        EXPECT_EQ(Input::getActionDown("Accelerate"), st.wentDown);
        EXPECT_FALSE(Input::getAction("Brake"));
    }
    // The last row left the trigger at 0.5 and held, so the up edge below comes from the
    // unplugging alone.
    InputEvent unplug;
    unplug.type = InputEvent::Type::GamepadDisconnected;
    Input::push(unplug);
    frame();
    EXPECT_TRUE(Input::getActionUp("Accelerate")) << "an unplugged pad holds nothing";
}

TEST_F(InputTest, UnknownAxisReadsZeroWithOneWarning) {
    // The capture must exist before the first read, because the warning comes once per name and
    // not once per call.
    LogCapture log;
    frame();
    EXPECT_EQ(Input::getAxis("Jump"), 0.0f);
    EXPECT_EQ(Input::getAxisRaw("Jump"), 0.0f);
    EXPECT_EQ(log.count("Jump", LogLevel::Warning), 1);
}

TEST_F(InputTest, CustomAxisFromKeys) {
    AxisSettings a;
    a.name = "Throttle";
    a.positiveKey = Key::LeftShift;
    a.negativeKey = Key::LeftControl;
    a.sensitivity = 6;
    Input::defineAxis(a);
    key(Key::LeftShift, true);
    // Five frames at 6 / 60 = 0.1 each give 0.5, twice the pace of the Horizontal axis.
    frames(5);
    EXPECT_NEAR(Input::getAxis("Throttle"), 0.5f, 1e-4f);
}

}  // namespace
}  // namespace cs
