#pragma once
// Number and time texts shown to the player, and numbers read back from text.

#include <cstdint>
#include <string>
#include <string_view>

namespace cs::format {

/// Whole number with group separators, rounded half away from zero: 12345 → "12,345", -1234.5 → "-1,235".
[[nodiscard]] std::string n0(double value);
/// Fixed point without decimals, rounded half away from zero: 2.5 → "3", -0.4 → "0".
[[nodiscard]] std::string f0(double value);
/// Fixed point with `decimals` digits after the point, rounded half away from zero.
[[nodiscard]] std::string fixed(double value, int decimals);
/// Lap and race times as "mm:ss.ff": rounded to the millisecond first, then minutes of the hour and
/// truncated hundredths (83.456 → "01:23.45", 3600 → "00:00.00"). Negative or non-finite times read "00:00.00".
[[nodiscard]] std::string lapTime(double seconds);

/// Outside text (a script's word, a stored value) as a message quotes it: in double quotes, with `"` and `\`
/// escaped and control bytes and bytes outside ASCII as \xNN, so nothing it holds reaches the terminal
/// as a control sequence. Past `longest` bytes it is cut: `"ABC"... (1048576 bytes)`.
[[nodiscard]] std::string quoted(std::string_view text, size_t longest = 40);

/// A whole word read as a finite number ("1.5", "+2", "-0.25e1"); false for anything else, leaving
/// `out` unspecified. The same on every build: the browser's library has no floating-point
/// from_chars, and the game keeps the C locale, so strtof reads the same numbers there.
[[nodiscard]] bool parseFloat(std::string_view word, float& out);

}  // namespace cs::format
