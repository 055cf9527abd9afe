#pragma once
// One raw input happening: what the SDL back-end, the scripted input and tests hand to Input. Events
// queue up and are applied together at the start of the next frame (Input::beginFrame), so every
// component of a frame sees the same input state.

#include <cstdint>
#include <string>

#include "core/foundation/Vec.h"
#include "core/input/Key.h"

namespace cs {

/// Game-pad buttons by position (South is the bottom face button: A on most pads).
enum class GamepadButton : std::uint8_t {
    South, East, West, North,
    Back, Guide, Start,
    LeftStick, RightStick, LeftShoulder, RightShoulder,
    DpadUp, DpadDown, DpadLeft, DpadRight,
    Count
};
inline constexpr int kGamepadButtonCount = static_cast<int>(GamepadButton::Count);

/// Sticks read −1..1 with x to the right and y UP; triggers read 0..1.
enum class GamepadAxis : std::uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };
inline constexpr int kGamepadAxisCount = static_cast<int>(GamepadAxis::Count);

struct InputEvent {
    enum class Type : std::uint8_t {
        TouchDown,      // source: the finger's id on its device; position
        TouchMove,      // source, position
        TouchUp,        // source, position
        TouchCancel,    // source (the system took the touch away)
        PointerMove,    // position: the mouse moved (no button needed)
        MouseButton,    // code: 0 left, 1 right, 2 middle; down; position
        KeyChange,      // key, down
        AxisValue,      // name, value: holds a named axis like a virtual stick until set to 0
        Acceleration,   // vector in g (a sensor reading or a scripted tilt)
        GamepadConnected,     // code: slot; name
        GamepadDisconnected,  // code: slot
        GamepadButtonChange,  // code: slot; button; down
        GamepadAxisValue,     // code: slot; axis; value
        ScreenSize,     // position: the framebuffer size in pixels
        ReleaseAll,     // focus lost or app in background: every key and button up, touches cancelled
        NamedClick,     // scripted only: name of an interface object; source: finger; down. Input turns
                        // it into a touch at the object's centre (see Input::setClickResolver)
    };

    Type type = Type::KeyChange;
    std::int64_t source = 0;
    /// Pixels of the window's framebuffer, origin at the TOP-LEFT corner, y growing downwards.
    Vec2 position;
    Vec3 vector;
    float value = 0;
    int code = 0;
    Key key = Key::None;
    GamepadButton button = GamepadButton::South;
    GamepadAxis axis = GamepadAxis::LeftX;
    bool down = false;
    std::string name;

    static InputEvent keyChange(Key k, bool isDown) {
        InputEvent e;
        e.type = Type::KeyChange;
        e.key = k;
        e.down = isDown;
        return e;
    }
    static InputEvent touch(Type t, std::int64_t finger, Vec2 pos) {
        InputEvent e;
        e.type = t;
        e.source = finger;
        e.position = pos;
        return e;
    }
    static InputEvent axisValue(std::string axisName, float v) {
        InputEvent e;
        e.type = Type::AxisValue;
        e.name = std::move(axisName);
        e.value = v;
        return e;
    }
    static InputEvent acceleration(Vec3 g) {
        InputEvent e;
        e.type = Type::Acceleration;
        e.vector = g;
        return e;
    }
};

}  // namespace cs
