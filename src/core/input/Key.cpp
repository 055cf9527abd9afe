/*
 * Converts keys and game-pad controls to the names used in scripts and settings, and back. Two
 * tables indexed by enum value serve both directions: value to name is a bounds-checked lookup,
 * name to value a linear search that ignores case.
 */
#include "core/input/Key.h"

#include <array>
#include <cctype>

namespace cs {

namespace {

// Position is the link to Key, so a new key needs its name at the same place here. A forgotten
// name shifts the later ones and leaves an empty last entry.
constexpr std::array<std::string_view, kKeyCount> kNames = {
    "None",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U",
    "V", "W", "X", "Y", "Z",
    "Digit0", "Digit1", "Digit2", "Digit3", "Digit4", "Digit5", "Digit6", "Digit7", "Digit8", "Digit9",
    "Space", "Enter", "Escape", "Backspace", "Tab",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "Up", "Down", "Left", "Right",
    "Insert", "Delete", "Home", "End", "PageUp", "PageDown",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Minus", "Equals", "LeftBracket", "RightBracket", "Semicolon", "Apostrophe", "Comma", "Period", "Slash",
    "Backslash", "Grave",
    "Back",
};

// Must follow the order of PadControl in the same way.
constexpr std::array<std::string_view, kPadControlCount> kPadNames = {
    "None",
    "South", "East", "West", "North",
    "Back", "Guide", "Start",
    "LeftStick", "RightStick", "LeftShoulder", "RightShoulder",
    "DpadUp", "DpadDown", "DpadLeft", "DpadRight",
    "LeftTrigger", "RightTrigger",
};

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter because std::tolower is undefined for negative char values other than EOF.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

}  // namespace

std::string_view keyName(Key key) {
    const int i = static_cast<int>(key);
    return i >= 0 && i < kKeyCount ? kNames[static_cast<size_t>(i)] : std::string_view("None");
}

std::optional<Key> keyFromName(std::string_view name) {
    // A lone digit is added to Digit0, so "7" gives Digit7.
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
        return static_cast<Key>(static_cast<int>(Key::Digit0) + (name[0] - '0'));
    // Starts at 1, so "None" counts as unknown and yields nothing.
    for (int i = 1; i < kKeyCount; ++i)
        if (equalsIgnoreCase(kNames[static_cast<size_t>(i)], name)) return static_cast<Key>(i);
    return std::nullopt;
}

std::string_view padControlName(PadControl control) {
    const int i = static_cast<int>(control);
    return i >= 0 && i < kPadControlCount ? kPadNames[static_cast<size_t>(i)] : std::string_view("None");
}

std::optional<PadControl> padControlFromName(std::string_view name) {
    for (int i = 1; i < kPadControlCount; ++i)
        if (equalsIgnoreCase(kPadNames[static_cast<size_t>(i)], name)) return static_cast<PadControl>(i);
    return std::nullopt;
}

}  // namespace cs
