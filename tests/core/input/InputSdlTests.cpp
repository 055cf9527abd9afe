// The SDL back-end: real SDL events in, input state out; a virtual game pad for hot-plugging.

#include <gtest/gtest.h>

#include <SDL.h>

#include "core/input/Input.h"
#include "core/input/InputSdl.h"

namespace cs {
namespace {

// Feeds SDL events to the back-end and checks the input state that comes out the other side. The
// fixture tests follow one cycle: feed, start a frame with Input::beginFrame, then assert. Input
// is static state shared by the whole program, so the fixture resets it before and after a test.
// The two accelerometer tests call pure conversions and need no frame, while the pad test attaches
// a virtual joystick so that SDL itself queues the events.
constexpr float kFrame = 1.0f / 60.0f;

class InputSdlTest : public ::testing::Test {
protected:
    InputSdlTest() { Input::reset(); }
    ~InputSdlTest() override { Input::reset(); }
    static void feed(const SDL_Event& e) { input::feedSdlEvent(&e); }
    // The key symbol stays 0 in these events, so a mapping that read the symbol instead of the
    // scancode would fail.
    static SDL_Event keyEvent(Uint32 type, SDL_Scancode sc, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = sc;
        e.key.repeat = repeat;
        return e;
    }
};

TEST_F(InputSdlTest, KeysMapByPositionAndRepeatsAreIgnored) {
    struct Case {
        SDL_Scancode scancode;
        Key key;
    };
    // SDL numbers the digit scancodes 1 to 9 and then 0, so counting up from SDL_SCANCODE_0 would
    // give wrong keys; 0, 1 and 9 cover the ends of that run.
    const Case cases[] = {{SDL_SCANCODE_W, Key::W},       {SDL_SCANCODE_0, Key::Digit0},
                          {SDL_SCANCODE_1, Key::Digit1},  {SDL_SCANCODE_9, Key::Digit9},
                          {SDL_SCANCODE_ESCAPE, Key::Escape}, {SDL_SCANCODE_KP_ENTER, Key::Enter},
                          {SDL_SCANCODE_LSHIFT, Key::LeftShift}, {SDL_SCANCODE_LEFT, Key::Left},
                          {SDL_SCANCODE_F11, Key::F11},   {SDL_SCANCODE_AC_BACK, Key::Back}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(keyName(c.key)));
        feed(keyEvent(SDL_KEYDOWN, c.scancode));
        Input::beginFrame(kFrame);
        EXPECT_TRUE(Input::getKeyDown(c.key));
        feed(keyEvent(SDL_KEYUP, c.scancode));
        feed(keyEvent(SDL_KEYDOWN, c.scancode, 1));  // a late auto-repeat must not press it again
        Input::beginFrame(kFrame);
        EXPECT_TRUE(Input::getKeyUp(c.key));
        EXPECT_FALSE(Input::getKey(c.key));
    }
}

// SDL can report one press twice, as a mouse event and as a finger event, and marks the copy by
// its device ID. Three downs go in here and one touch must come out, still at the real mouse
// position.
TEST_F(InputSdlTest, MouseIsOneTouchAndSdlsMadeUpEventsCountOnce) {
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 40;
    down.button.y = 30;
    feed(down);
    SDL_Event fake = down;  // SDL's mouse copy of a finger
    fake.button.which = SDL_TOUCH_MOUSEID;
    feed(fake);
    SDL_Event fakeFinger{};  // SDL's finger copy of the mouse
    fakeFinger.type = SDL_FINGERDOWN;
    fakeFinger.tfinger.touchId = SDL_MOUSE_TOUCHID;
    feed(fakeFinger);
    Input::beginFrame(kFrame);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).position, Vec2(40, 30));

    // The button's state field is 0 in the press and the release alike, so the event type alone
    // tells them apart.
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    feed(up);
    Input::beginFrame(kFrame);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
}

TEST_F(InputSdlTest, FingerPositionsBecomeFramebufferPixelsTopLeft) {
    // Finger positions arrive as fractions of the window, so the size has to be known first: 0.25
    // * 2340 = 585 and 0.1 * 1080 = 108. With a bottom-left origin y would read 972 instead.
    InputEvent size;
    size.type = InputEvent::Type::ScreenSize;
    size.position = {2340, 1080};
    Input::push(size);
    Input::beginFrame(kFrame);

    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.touchId = 3;
    f.tfinger.fingerId = 11;
    f.tfinger.x = 0.25f;
    f.tfinger.y = 0.1f;  // near the top of the screen
    feed(f);
    Input::beginFrame(kFrame);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_NEAR(Input::getTouch(0).position.x, 585.0f, 1e-3f);
    EXPECT_NEAR(Input::getTouch(0).position.y, 108.0f, 1e-3f);

    f.type = SDL_FINGERMOTION;
    f.tfinger.y = 0.2f;
    feed(f);
    Input::beginFrame(kFrame);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Moved);
    EXPECT_NEAR(Input::getTouch(0).deltaPosition.y, 108.0f, 1e-3f);
}

// No key-up is ever fed: the window event alone must let go of A, since the real release may go to
// another window.
TEST_F(InputSdlTest, FocusLossReleasesHeldKeys) {
    feed(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_A));
    Input::beginFrame(kFrame);
    SDL_Event w{};
    w.type = SDL_WINDOWEVENT;
    w.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    feed(w);
    Input::beginFrame(kFrame);
    EXPECT_FALSE(Input::getKey(Key::A));
}

TEST(AccelerometerMapping, ReadsInTheScreensFrameForEachOrientation) {
    // The device lies with its right edge tilted down by gravity: SDL reads −x (it points away from the earth).
    const float rightEdgeDown[3] = {-0.5f * SDL_STANDARD_GRAVITY, 0.0f, 0.8f * SDL_STANDARD_GRAVITY};
    const float topEdgeDown[3] = {0.0f, -0.5f * SDL_STANDARD_GRAVITY, 0.8f * SDL_STANDARD_GRAVITY};
    using O = input::DisplayOrientation;
    struct Case {
        const char* name;
        const float* values;
        O orientation;
        Vec3 expected;
    };
    // Dividing by gravity and negating turns rightEdgeDown into (0.5, 0, -0.8), the portrait
    // reading. Landscape then takes screen x from minus the device's y, and screen y from its x.
    // So topEdgeDown, (0, 0.5, -0.8) after negation, reads (-0.5, 0, -0.8). Turning the screen
    // leaves z alone.
    const Case cases[] = {
        {"portrait, right edge down", rightEdgeDown, O::Portrait, {0.5f, 0, -0.8f}},
        {"portrait upside down", rightEdgeDown, O::PortraitFlipped, {-0.5f, 0, -0.8f}},
        // Landscape with the device's right edge up: its top edge is the screen's left.
        {"landscape, device top edge down", topEdgeDown, O::Landscape, {-0.5f, 0, -0.8f}},
        {"landscape flipped, device top edge down", topEdgeDown, O::LandscapeFlipped, {0.5f, 0, -0.8f}},
        {"landscape, device right edge (the screen's top) down", rightEdgeDown, O::Landscape, {0, 0.5f, -0.8f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vec3 g = input::accelerationFromSensor(c.values, c.orientation);
        EXPECT_NEAR(g.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(g.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(g.z, c.expected.z, 1e-5f);
    }
}

TEST(AccelerometerMapping, BrowserScreenAnglesNameTheirQuarterTurn) {
    using O = input::DisplayOrientation;
    // Angles wrap in both directions, so -90 equals 270 and 360 equals 0, and an uneven angle such
    // as 95 goes to its nearest quarter turn.
    const std::pair<int, O> cases[] = {
        {0, O::Portrait},          {90, O::Landscape},        {180, O::PortraitFlipped}, {270, O::LandscapeFlipped},
        {-90, O::LandscapeFlipped}, {360, O::Portrait},        {95, O::Landscape},        {-180, O::PortraitFlipped},
    };
    for (const auto& [angle, expected] : cases) {
        SCOPED_TRACE(angle);
        EXPECT_EQ(input::orientationFromScreenAngle(angle), expected);
    }
}

// A virtual pad that records its rumble requests.
struct VirtualPad {
    static inline int rumbles = 0;
    static int rumble(void*, Uint16 low, Uint16 high) {
        // A request with both motors at zero means stop, so it is not counted as a rumble.
        if (low > 0 || high > 0) ++rumbles;
        return 0;
    }
};

TEST_F(InputSdlTest, GamePadsHotPlugDriveTheHorizontalAxisAndRumble) {
    ASSERT_TRUE(input::startSdlDevices());
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Countersteer test pad";
    desc.Rumble = VirtualPad::rumble;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);

    auto pump = [] {
        SDL_PumpEvents();
        SDL_Event e;
        while (SDL_PollEvent(&e)) input::feedSdlEvent(&e);
        Input::beginFrame(kFrame);
    };
    pump();
    ASSERT_EQ(Input::gamepadCount(), 1);
    EXPECT_EQ(Input::gamepad(0).name, "Countersteer test pad");

    // SDL finds a joystick by instance ID only once it has been opened, so a non-null result shows
    // that the back-end opened the pad during the first pump.
    SDL_Joystick* stick = SDL_JoystickFromInstanceID(id);
    ASSERT_NE(stick, nullptr);
    // The lowest raw value must give exactly -1; dividing by 32767 alone would overshoot to about
    // -1.00003.
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickUpdate();
    pump();
    EXPECT_FLOAT_EQ(Input::getAxisRaw("Horizontal"), -1.0f);
    EXPECT_TRUE(Input::gamepad(0).buttonDown(GamepadButton::South));

    EXPECT_TRUE(Input::rumble(0.5f, 0.5f, 100));
    EXPECT_EQ(VirtualPad::rumbles, 1);

    SDL_JoystickDetachVirtual(index);
    pump();
    EXPECT_EQ(Input::gamepadCount(), 0);
    // The stick was never centred before the pad went away, so its last value of -1 must vanish
    // with it.
    EXPECT_FLOAT_EQ(Input::getAxisRaw("Horizontal"), 0.0f);
    EXPECT_FALSE(Input::rumble(0.5f, 0.5f, 100));
    input::stopSdlDevices();
}

}  // namespace
}  // namespace cs
