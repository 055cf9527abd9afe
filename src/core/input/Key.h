#pragma once
// Keyboard keys by their position on a US layout (W is the key above S whatever the layout prints
// on it), so WASD driving works on every keyboard. No SDL types: the SDL back-end maps scancodes.

#include <cstdint>
#include <optional>
#include <string_view>

namespace cs {

enum class Key : std::uint8_t {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Space, Enter, Escape, Backspace, Tab,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    Up, Down, Left, Right,
    Insert, Delete, Home, End, PageUp, PageDown,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Minus, Equals, LeftBracket, RightBracket, Semicolon, Apostrophe, Comma, Period, Slash, Backslash, Grave,
    /// The system back button (Android) or the browser-style back key.
    Back,
    Count
};

inline constexpr int kKeyCount = static_cast<int>(Key::Count);

/// The key's name as scripts and settings write it: "A", "Digit1", "Space", "LeftShift", "Up".
[[nodiscard]] std::string_view keyName(Key key);
/// The key with that name (case-insensitive); "1" is accepted for Digit1. Nothing for unknown names.
[[nodiscard]] std::optional<Key> keyFromName(std::string_view name);

/// What an action can be bound to on a game pad: its buttons by position (South is the bottom face
/// button, A on most pads; the same order as GamepadButton) and the two triggers, which count as
/// pressed past kTriggerPress and as let go below kTriggerRelease.
enum class PadControl : std::uint8_t {
    None,
    South, East, West, North,
    Back, Guide, Start,
    LeftStick, RightStick, LeftShoulder, RightShoulder,
    DpadUp, DpadDown, DpadLeft, DpadRight,
    LeftTrigger, RightTrigger,
    Count
};
inline constexpr int kPadControlCount = static_cast<int>(PadControl::Count);
inline constexpr float kTriggerPress = 0.35f;
inline constexpr float kTriggerRelease = 0.2f;

/// The name scripts and settings write: "South", "Start", "DpadLeft", "RightTrigger".
[[nodiscard]] std::string_view padControlName(PadControl control);
/// The control with that name (case-insensitive). Nothing for unknown names.
[[nodiscard]] std::optional<PadControl> padControlFromName(std::string_view name);

}  // namespace cs
