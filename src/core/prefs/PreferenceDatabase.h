#pragma once
// The SQLite side of the preference store: one connection to one preference file, its integrity
// check, the load of every row, the transactional write of a batch and the backup copy; and the
// read-only looks at a file the store cannot write or that is damaged. Internal to core_prefs;
// game code sees only PreferenceStore.

#include "core/prefs/PreferenceDisk.h"
#include "core/prefs/PreferenceStore.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace cs::prefs_detail {

enum class FileState {
    Good,
    Damaged,      // not a usable preference file: empty, corrupt, not a database, foreign layout
    Unavailable,  // could not be read right now (locked, I/O error, no permission); not proof of damage
};

struct CheckResult {
    FileState state = FileState::Good;
    std::string why;  // in plain words, for the log line when the state is not Good
};

/// A row that is in the file but cannot be used: its key and what was found instead of a value.
struct UnusableRow {
    std::string key;
    std::string found;
};

/// What could still be read from a damaged file, row by row.
struct Salvage {
    ValueMap values;
    std::vector<UnusableRow> unusable;  // keys that read but whose values did not
    bool unreadableRows = false;        // some rows could not even be reached
};

/// A value as SQLite stored it, taken from a statement or read straight from a page of the file.
struct StoredValue {
    enum class Storage { Null, Integer, Float, Text, Blob };
    Storage storage = Storage::Null;
    std::int64_t integer = 0;
    double real = 0;
    std::string_view bytes;  // of a text or a blob
};

/// Checks a stored value against its row's `type`; false (with what was found instead) for a
/// value that cannot be of that type.
bool readValue(std::string_view type, const StoredValue& stored, Value& value, std::string& found);

/// One key's change for write(): a value to store, or nullptr to delete the key.
struct Change {
    std::string_view key;
    const Value* value = nullptr;
};

/// One record's change for write(): bytes to store, or nullptr to delete the record.
struct RecordChange {
    std::string_view key;
    const std::string* bytes = nullptr;
};

using RecordMap = std::map<std::string, std::string, std::less<>>;

class PreferenceDatabase {
public:
    /// Opens an existing preference file for reading and writing: runs the integrity check,
    /// switches it to WAL with synchronous=FULL and loads every row into `values`.
    static std::unique_ptr<PreferenceDatabase> open(PreferenceDisk& disk, const std::filesystem::path& file,
                                                    ValueMap& values, std::vector<UnusableRow>& unusable,
                                                    CheckResult& result);
    /// Runs the same checks on a file as open() and closes it again.
    [[nodiscard]] static CheckResult check(PreferenceDisk& disk, const std::filesystem::path& file);
    /// Loads every row of a sound file without writing to it or beside it (read-only storage).
    [[nodiscard]] static CheckResult readOnly(PreferenceDisk& disk, const std::filesystem::path& file, ValueMap& values,
                                              std::vector<UnusableRow>& unusable);
    /// Reads whatever rows of a damaged file SQLite can still reach, each on its own.
    [[nodiscard]] static Salvage salvage(PreferenceDisk& disk, const std::filesystem::path& file);
    /// Builds a preference file at `file`, which must not exist, holding `values`. Not flushed:
    /// the caller flushes it as a whole before it gets its real name.
    static bool create(PreferenceDisk& disk, const std::filesystem::path& file, const ValueMap& values, std::string& why);

    ~PreferenceDatabase();
    PreferenceDatabase(const PreferenceDatabase&) = delete;
    PreferenceDatabase& operator=(const PreferenceDatabase&) = delete;

    /// Applies every change in one transaction; on failure nothing is applied.
    bool write(const std::vector<Change>& changes, const std::vector<RecordChange>& records, std::string& why);
    /// Every record; a file that has never held one has no table of them and reads empty.
    bool loadRecords(RecordMap& records, std::string& why);
    /// Replaces `backup` with a copy of the saved state, never leaving a partial copy under that name.
    bool writeBackup(const std::filesystem::path& backup, std::string& why);

private:
    static Salvage salvageRows(PreferenceDisk& disk, const std::filesystem::path& file);
    PreferenceDatabase(PreferenceDisk& disk, sqlite3* db) : disk_(disk), db_(db) {}
    bool prepareStatements(std::string& why);
    bool run(sqlite3_stmt* statement, std::string& why);

    PreferenceDisk& disk_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* putRecord_ = nullptr;     // prepared once the records table exists
    sqlite3_stmt* deleteRecord_ = nullptr;
};

/// A key or text as it can stand in a log line: quoted, control and non-ASCII bytes as \xNN, cut
/// after a few dozen characters.
[[nodiscard]] std::string quoted(std::string_view text);

}  // namespace cs::prefs_detail
