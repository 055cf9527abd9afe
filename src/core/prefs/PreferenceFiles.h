#pragma once
// File-system steps of the preference store that must survive a crash at any moment: files are
// built under a temporary name, flushed and renamed into place, so a reader sees the old file or
// the new one, never half of one. Internal to core_prefs.

#include "core/prefs/PreferenceDisk.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cs::prefs_detail {

/// `file` with `suffix` appended to its name: sidecar("prefs.db", "-wal") is "prefs.db-wal".
[[nodiscard]] std::filesystem::path sidecar(const std::filesystem::path& file, std::string_view suffix);

/// What an errno means, in words a player can act on ("the storage is full"), with the system's
/// own text after it where that adds anything.
[[nodiscard]] std::string plainSystemError(int error);

/// Removes the journal files SQLite may have left beside `file`. False if one stays.
bool removeJournals(PreferenceDisk& disk, const std::filesystem::path& file, std::string& why);
/// Removes a file and its journal files. False if one stays.
bool removeWithJournals(PreferenceDisk& disk, const std::filesystem::path& file, std::string& why);

enum class FolderSync { Flush, Skip };

/// Flushes `temp` and renames it over `target`. With FolderSync::Flush the folder is flushed too,
/// so the new name itself survives a power cut.
bool replaceWith(PreferenceDisk& disk, const std::filesystem::path& temp, const std::filesystem::path& target,
                 FolderSync folderSync, std::string& why);

/// Renames `file` to "<file>.damaged-<UTC time>" and takes its -wal, -shm and -journal files
/// along, so SQLite can never replay the damaged file's log into whatever takes its place.
/// Returns the new name, or nothing (with `why`) if the file could not be moved.
[[nodiscard]] std::optional<std::filesystem::path> moveAside(PreferenceDisk& disk, const std::filesystem::path& file,
                                                             std::string& why);

/// Damaged copies of one store kept beside it; older ones are removed when another is moved aside.
constexpr int kDamagedCopiesKept = 3;
/// Removes damaged copies of `file` (regular files only, with their journals) until `keep` are
/// left, the one `justMoved` aside included: that one always stays, and of the others those whose
/// contents changed last stay. Returns the names removed.
std::vector<std::filesystem::path> pruneDamagedCopies(PreferenceDisk& disk, const std::filesystem::path& file,
                                                      const std::filesystem::path& justMoved, int keep);

}  // namespace cs::prefs_detail
