#pragma once
// The preference key of the player's sound switch. The car sounds read it; the store's list of keys
// (flow/PrefKeys.h) takes it from here so that it stays one key in one place.

#include <string_view>

namespace cs::prefkeys {

inline constexpr std::string_view kSound = "Sound";  // int, default 1

}  // namespace cs::prefkeys
