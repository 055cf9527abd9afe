#pragma once
// The game's input, polled in the frame and physics hooks:
//
//     if (Input::getKeyDown(Key::W)) accelerate.OnStartAcceleration();
//     for (const Touch& t : Input::touches()) ...
//     float raw = Input::getAxisRaw("Horizontal");
//     float tiltX = Input::acceleration().x;
//
// Conventions:
// - Positions are pixels of the window's framebuffer (the drawable, which is what the interface
//   canvas scales to) with the origin at the TOP-LEFT corner and y growing DOWNWARDS. Touch
//   movement (deltaPosition) uses the same axes, so a finger moving up has a negative delta y.
// - State changes only in beginFrame(): events that arrive during a frame (from SDL, the scripted
//   input or push()) are applied together at the start of the next one. The engine's pollInput
//   hook calls beginFrame().
// - On desktop the left mouse button acts as one touch (down, drag, up).
// - A touch that begins and ends within one frame is still reported as Began in that frame and as
//   Ended in the next, so a quick tap is never lost.
// - Axis smoothing runs on the unscaled frame time: menus still respond while the game is paused.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/foundation/Vec.h"
#include "core/input/InputEvent.h"
#include "core/input/Key.h"

namespace cs {

class ScriptedInput;

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    /// The lowest number not used by another current touch (0 for the first finger), as on phones.
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position;       // px, top-left origin, y down
    Vec2 deltaPosition;  // px moved since the previous frame
    Vec2 startPosition;  // px where the touch began
};

/// A named axis: keys or game-pad buttons pull it to ±1 with smoothing; a game-pad axis or a
/// scripted value sets it directly; a pointer axis reads the drag movement of this frame.
struct AxisSettings {
    enum class Pointer : std::uint8_t { None, X, Y };

    std::string name;
    /// Actions (Input::bindAction) whose keys and pad controls also pull the axis, so the axis
    /// follows the player's remapping. Empty: none.
    std::string positiveAction, negativeAction;
    Key positiveKey = Key::None, negativeKey = Key::None;
    Key altPositiveKey = Key::None, altNegativeKey = Key::None;
    bool usePadButtons = false;
    GamepadButton padPositive = GamepadButton::DpadRight, padNegative = GamepadButton::DpadLeft;
    bool usePadAxis = false;
    GamepadAxis padAxis = GamepadAxis::LeftX;
    Pointer pointer = Pointer::None;
    /// Keys: units per second the value moves towards ±1. Pointer axes: units per pixel.
    float sensitivity = 3.0f;
    /// Units per second the value falls back to 0 once no key holds it.
    float gravity = 3.0f;
    /// Game-pad axis values below this magnitude read 0; above it the range is rescaled to 0..1.
    float deadZone = 0.19f;
    /// Pressing the opposite direction first drops the value to 0 instead of sweeping through it.
    bool snap = true;
    bool invert = false;
};

/// A named action and what triggers it: any of its keys or pad controls (on any connected pad).
/// Built in, the driving layout: "Accelerate" W or Up / RightTrigger, "Brake" S or Down /
/// LeftTrigger, "Left" A or Left / DpadLeft, "Right" D or Right / DpadRight, "HandBrake" Space /
/// South, "Camera" V / North, "Pause" Escape or Back / Start. The game rebinds them from its settings.
struct ActionBinding {
    std::string name;
    std::vector<Key> keys;
    std::vector<PadControl> pad;
};

/// Tuning of the desktop stand-ins.
struct InputSettings {
    bool mouseActsAsTouch = true;
    /// With no accelerometer, tilt is emulated from this axis (A/D, arrows, game-pad stick):
    /// full deflection tilts the device by `emulatedTiltMax` g along its x axis.
    bool emulateTilt = true;
    std::string tiltEmulationAxis = "Horizontal";
    float emulatedTiltMax = 0.5f;   // g; 0.5 g is about 30 degrees of tilt
    float emulatedTiltRate = 3.0f;  // g/s, how fast a key "tilts the phone"
};

/// A connected game pad's state this frame.
struct GamepadState {
    bool connected = false;
    std::string name;
    bool held[kGamepadButtonCount] = {};
    bool wentDown[kGamepadButtonCount] = {};
    bool wentUp[kGamepadButtonCount] = {};
    float axes[kGamepadAxisCount] = {};

    [[nodiscard]] bool button(GamepadButton b) const { return held[static_cast<int>(b)]; }
    [[nodiscard]] bool buttonDown(GamepadButton b) const { return wentDown[static_cast<int>(b)]; }
    [[nodiscard]] bool buttonUp(GamepadButton b) const { return wentUp[static_cast<int>(b)]; }
    [[nodiscard]] float axis(GamepadAxis a) const { return axes[static_cast<int>(a)]; }
};

class Input {
public:
    static constexpr int kMaxTouches = 10;
    static constexpr int kMaxGamepads = 4;

    // The frame.
    /// Applies the events queued since the last call; smoothing advances by `unscaledDelta` s.
    static void beginFrame(float unscaledDelta);
    /// The same with the loop's unscaled frame delta (Time::unscaledDeltaTime()).
    static void beginFrame();
    /// Queues an event for the next beginFrame (back-ends, the scripted input, tests).
    static void push(InputEvent event);
    /// Forgets all state, queued events, the script and custom axes; the default axes come back.
    static void reset();

    // Keys and mouse buttons (0 left, 1 right, 2 middle).
    [[nodiscard]] static bool getKey(Key key);
    [[nodiscard]] static bool getKeyDown(Key key);
    [[nodiscard]] static bool getKeyUp(Key key);
    [[nodiscard]] static bool anyKey();
    [[nodiscard]] static bool anyKeyDown();
    [[nodiscard]] static bool getMouseButton(int button);
    [[nodiscard]] static bool getMouseButtonDown(int button);
    [[nodiscard]] static bool getMouseButtonUp(int button);

    // Touches, in the order they began.
    [[nodiscard]] static int touchCount();
    /// The i-th current touch; asserts that 0 <= i < touchCount().
    [[nodiscard]] static const Touch& getTouch(int index);
    [[nodiscard]] static std::span<const Touch> touches();
    /// The pointer the interface ray cast uses: the first touch while there is one, else the last
    /// position of the mouse or of a touch (px, top-left origin). (0, 0) before any pointer input.
    [[nodiscard]] static Vec2 pointerPosition();
    /// Whether any pointer input (mouse or touch) has arrived yet.
    [[nodiscard]] static bool pointerKnown();

    // Named axes. Built in: "Horizontal" (A/D, Left/Right, d-pad, left stick x), "Vertical" (W/S,
    // Up/Down, d-pad, left stick y), "Mouse X" and "Mouse Y" (the drag of this frame: the mouse while a
    // button is held, or the first touch; 0.1 per pixel, y positive UP as a look axis expects).
    /// Smoothed value, about −1..1 (pointer axes are unbounded). Unknown names read 0 with one warning.
    [[nodiscard]] static float getAxis(std::string_view name);
    /// Unsmoothed: −1, 0 or 1 from keys, or the analog value when that is larger.
    [[nodiscard]] static float getAxisRaw(std::string_view name);
    /// The analog part alone: the strongest game-pad axis past its dead zone or the scripted value,
    /// without keys or buttons (0 for pointer axes and unknown names).
    [[nodiscard]] static float getAxisAnalog(std::string_view name);
    /// Adds an axis or replaces the one of the same name.
    static void defineAxis(AxisSettings axis);
    [[nodiscard]] static const AxisSettings* findAxis(std::string_view name);

    // Actions: a name bound to keys and pad controls; the same state rules as keys (edges for one frame).
    [[nodiscard]] static bool getAction(std::string_view name);
    [[nodiscard]] static bool getActionDown(std::string_view name);
    [[nodiscard]] static bool getActionUp(std::string_view name);
    /// Adds an action or replaces the bindings of the one of that name. The next frame reads the new
    /// bindings: an action held before stays held while a new binding holds it, else it goes up.
    static void bindAction(ActionBinding binding);
    [[nodiscard]] static const ActionBinding* findAction(std::string_view name);
    /// The built-in bindings of that action (the driving layout above), or nothing.
    [[nodiscard]] static const ActionBinding* defaultAction(std::string_view name);
    /// A pad control of any connected pad is held / went down this frame.
    [[nodiscard]] static bool getPadControl(PadControl control);
    [[nodiscard]] static bool getPadControlDown(PadControl control);

    /// The device's acceleration in g, in the screen's frame as the player holds it: x to the right
    /// of the screen, y to its top, z out of the screen. Lying flat face up reads (0, 0, −1); tilting
    /// the right side down makes x positive. From the accelerometer, a scripted tilt, or emulated.
    [[nodiscard]] static Vec3 acceleration();
    /// Whether readings come from a sensor (or a script) rather than the desktop emulation.
    [[nodiscard]] static bool hasAccelerometer();

    // Game pads, by slot 0..kMaxGamepads-1, hot-plugged.
    [[nodiscard]] static int gamepadCount();
    /// The pad in `slot` (disconnected state when nothing is there).
    [[nodiscard]] static const GamepadState& gamepad(int slot);
    /// Rumbles every connected pad (strengths 0..1) for `milliseconds`. False when nothing rumbled.
    static bool rumble(float lowFrequency, float highFrequency, int milliseconds);
    /// The back-end's rumble (installed by the SDL back-end).
    static void setRumbleHandler(std::function<bool(float, float, int)> handler);
    /// Said by the back-end when it has a real accelerometer.
    static void setAccelerometerPresent(bool present);

    /// Framebuffer size in pixels, as the back-end last reported it (for normalised touch positions).
    [[nodiscard]] static Vec2 screenSize();

    // Scripted input: a timeline that feeds events through push(), advanced by each beginFrame.
    static void play(std::shared_ptr<ScriptedInput> script);
    [[nodiscard]] static bool scriptRunning();
    /// Why the script stopped early (a click on a name with no active object), or empty.
    [[nodiscard]] static const std::string& scriptError();
    /// Finds the window position (px, top-left origin) of a scripted click's target by name; on
    /// failure returns nothing and says why. Installed by the interface layer; kept by reset().
    using ClickResolver = std::function<std::optional<Vec2>(const std::string& name, std::string& error)>;
    static void setClickResolver(ClickResolver resolver);

    [[nodiscard]] static InputSettings& settings();
};

}  // namespace cs
