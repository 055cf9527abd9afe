#pragma once
// The SQLite side of the preference store: one connection to one preference file, its integrity
// check, the load of every row, the transactional write of a batch and the backup copy. Internal
// to core_prefs; game code sees only PreferenceStore.

#include "core/prefs/PreferenceStore.h"

#include <filesystem>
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
    std::string why;  // for the log line when the state is not Good
};

/// One key's change for write(): a value to store, or nullptr to delete the key.
struct Change {
    std::string_view key;
    const Value* value = nullptr;
};

class PreferenceDatabase {
public:
    /// Opens an existing preference file for reading and writing: runs the integrity check,
    /// switches it to WAL with synchronous=FULL and loads every row into `values`.
    static std::unique_ptr<PreferenceDatabase> open(const std::filesystem::path& file, ValueMap& values, CheckResult& result);
    /// Runs the same checks on a file as open() and closes it again.
    [[nodiscard]] static CheckResult check(const std::filesystem::path& file);
    /// Builds an empty preference file at `file`, which must not exist.
    static bool createEmpty(const std::filesystem::path& file, std::string& why);

    ~PreferenceDatabase();
    PreferenceDatabase(const PreferenceDatabase&) = delete;
    PreferenceDatabase& operator=(const PreferenceDatabase&) = delete;

    /// Applies every change in one transaction; on failure nothing is applied.
    bool write(const std::vector<Change>& changes, std::string& why);
    /// Replaces `backup` with a copy of the saved state, never leaving a partial copy under that name.
    bool writeBackup(const std::filesystem::path& backup, std::string& why);

private:
    explicit PreferenceDatabase(sqlite3* db) : db_(db) {}
    bool prepareStatements(std::string& why);
    bool run(sqlite3_stmt* statement, std::string& why);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
};

}  // namespace cs::prefs_detail
