#pragma once
// Where the game keeps the player's files on this platform.

#include <string>

namespace cs {

/// The per-user data folder (~/.local/share/countersteer on Linux, the app's files folder on
/// Android), created when missing; empty when the platform offers none.
[[nodiscard]] std::string userDataFolder();

}  // namespace cs
