#pragma once
// Where the game keeps the player's files on this platform.

#include <filesystem>
#include <string>

namespace cs {

/// The per-user data folder (~/.local/share/countersteer on Linux, the app's files folder on
/// Android), created when missing; empty when the platform offers none.
[[nodiscard]] std::string userDataFolder();

/// Earlier builds kept the saved game one folder deeper, in `folder`/countersteer. When `folder`
/// holds no `fileName` yet and that older folder does, moves the saved game (`fileName` and every
/// file named after it: journal, backup, files moved aside) up into `folder`, the main file last,
/// so a move cut off half way is finished at the next start. Returns the folder the saved game is
/// in now: `folder`, or the older one when a file could not be moved (`error` then says why and
/// the game plays on from there, losing nothing).
[[nodiscard]] std::filesystem::path adoptOlderSaveFolder(const std::filesystem::path& folder, const std::string& fileName,
                                                         std::string& error);

}  // namespace cs
