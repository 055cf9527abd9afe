#pragma once
// The last resort for a damaged preference file: its rows read straight from the pages of the
// file, for when SQLite cannot reach them (one bad byte in the file's header or in the table's row
// of the schema on the first page makes SQLite refuse the whole file, though every row is intact).
// Internal to core_prefs.

#include "core/prefs/PreferenceDatabase.h"
#include "core/prefs/PreferenceDisk.h"

#include <filesystem>
#include <string_view>

namespace cs::prefs_detail {

/// Reads the rows of the store's table from `bytes`, the contents of a preference file, page by
/// page. The table is the only b-tree of its kind in the file (a key/value table without rowids
/// keeps its rows in an index b-tree; the schema is a table b-tree), so its pages are known by
/// their type and their rows by their shape (text key, text type, value), with no need for the
/// header or the schema. Pages the header lists as free are left out when that list is sound. A key
/// found with two different values (a stale page) is reported, not guessed.
[[nodiscard]] Salvage readRowsFromPages(std::string_view bytes);

/// The same on a file, read through the disk's SQLite VFS (the first 64 MiB at most).
[[nodiscard]] Salvage readRowsFromPages(PreferenceDisk& disk, const std::filesystem::path& file);

/// What a salvage reports for a key whose row was found but could not be read.
constexpr std::string_view kCannotBeRead = "cannot be read";

/// Adds to what SQLite could read of a damaged file the rows `fromPages` holds that SQLite did not
/// reach. Where both have a key, SQLite's reading stands: it lays the file's log over the file,
/// which the pages alone do not.
void addRowsFromPages(Salvage& fromSqlite, const Salvage& fromPages);

}  // namespace cs::prefs_detail
