#include "core/prefs/PreferenceDatabase.h"

#include "core/foundation/Log.h"
#include "core/prefs/PreferenceFiles.h"

#include <sqlite3.h>

#include <limits>
#include <system_error>
#include <utility>

namespace cs::prefs_detail {
namespace fs = std::filesystem;

namespace {

// A save waits this long for another connection's write lock before it fails and stays pending.
// The game is the only writer, so in practice this only matters to a support tool editing the file.
constexpr int kBusyTimeoutMs = 250;

// One row per key. `value` has no declared type, so SQLite keeps each value in the storage class
// it was bound with (INTEGER, REAL, TEXT) and a row can be checked against its `type` on load.
constexpr const char* kCreateTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID";
// Raised when the layout changes, so a later version can tell which layout a file has.
constexpr const char* kSetLayoutVersion = "PRAGMA user_version = 1";
constexpr const char* kSelectAll = "SELECT key, type, value FROM prefs";
constexpr const char* kUpsert =
    "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";

// Stored in the `type` column; the same words as the --pref option and --dump-prefs use.
constexpr std::string_view kTypeNames[] = {"int", "float", "string"};

// Closes on scope exit unless released.
struct Connection {
    sqlite3* db = nullptr;
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() {
        if (db) sqlite3_close_v2(db);
    }
    sqlite3* release() { return std::exchange(db, nullptr); }
};

// Content errors prove the file is not a usable preference file. SQLITE_ERROR here comes from our
// own fixed statements meeting a database laid out differently. Anything else (busy, I/O,
// permissions, memory) says nothing about the file and must not get it moved aside.
FileState stateForError(int rc) {
    switch (rc & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_FORMAT:
        case SQLITE_ERROR: return FileState::Damaged;
        default: return FileState::Unavailable;
    }
}

CheckResult failure(sqlite3* db, int rc, std::string_view step) {
    std::string why(step);
    why += ": ";
    why += db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return {stateForError(rc), why};
}

std::string_view columnText(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    if (!text) return {};
    return {reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(statement, column))};
}

int bindText(sqlite3_stmt* statement, int index, std::string_view text) {
    // A null pointer would bind NULL, not an empty string.
    const char* data = text.data() ? text.data() : "";
    return sqlite3_bind_text64(statement, index, data, text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// Runs a constant statement (a pragma) and hands back the first column of its first row.
int queryText(sqlite3* db, const char* sql, std::string* firstColumn) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW && firstColumn) *firstColumn = columnText(statement, 0);
    sqlite3_finalize(statement);
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// SQLite's integrity report spans lines; a log line must not.
std::string oneLine(std::string_view report) {
    constexpr size_t kLongest = 160;
    std::string line;
    for (char c : report.substr(0, kLongest)) line += c == '\n' ? ' ' : c;
    if (report.size() > kLongest) line += "...";
    return line;
}

// Checks a row's value against its type; false for a value that cannot be that type.
bool readValue(std::string_view type, sqlite3_stmt* statement, int column, Value& value) {
    int storage = sqlite3_column_type(statement, column);
    if (type == kTypeNames[0]) {
        if (storage != SQLITE_INTEGER) return false;
        sqlite3_int64 v = sqlite3_column_int64(statement, column);
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
        value.emplace<0>(static_cast<int>(v));
        return true;
    }
    if (type == kTypeNames[1]) {
        // SQLite stores a bound NaN as NULL.
        if (storage == SQLITE_NULL) value.emplace<1>(std::numeric_limits<float>::quiet_NaN());
        else if (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)
            value.emplace<1>(static_cast<float>(sqlite3_column_double(statement, column)));
        else return false;
        return true;
    }
    if (type == kTypeNames[2]) {
        if (storage != SQLITE_TEXT) return false;
        value.emplace<2>(columnText(statement, column));
        return true;
    }
    return false;
}

int loadRows(sqlite3* db, ValueMap& values, int& skipped) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, kSelectAll, -1, &statement, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        Value value;
        if (readValue(columnText(statement, 1), statement, 2, value))
            values.insert_or_assign(std::string(columnText(statement, 0)), std::move(value));
        else
            ++skipped;
    }
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Opens `file` (which must exist), runs the integrity check and loads every row. With `forUse` the
// connection is also set up for the store's writes.
CheckResult openChecked(const fs::path& file, bool forUse, Connection& connection, ValueMap& values) {
    std::error_code ec;
    auto size = fs::file_size(file, ec);
    if (ec) return {FileState::Unavailable, "cannot read its size: " + ec.message()};
    // SQLite takes an empty file for a new database; ours are never empty once in place.
    if (size == 0) return {FileState::Damaged, "the file is empty"};

    int rc = sqlite3_open_v2(file.c_str(), &connection.db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) return failure(connection.db, rc, "cannot open it");
    sqlite3_extended_result_codes(connection.db, 1);
    sqlite3_busy_timeout(connection.db, kBusyTimeoutMs);
    // Closing would otherwise fold the log into the file: a file that fails the check must be
    // moved aside exactly as it was found, log included.
    sqlite3_db_config(connection.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    std::string verdict;
    rc = queryText(connection.db, "PRAGMA integrity_check", &verdict);
    if (rc != SQLITE_OK) return failure(connection.db, rc, "integrity check");
    if (verdict != "ok") return {FileState::Damaged, "integrity check: " + oneLine(verdict)};

    if (forUse) {
        std::string mode;
        rc = queryText(connection.db, "PRAGMA journal_mode = WAL", &mode);
        if (rc != SQLITE_OK) return failure(connection.db, rc, "cannot switch to WAL");
        if (mode != "wal") return {FileState::Unavailable, "cannot switch to WAL, journal mode stays " + mode};
        // FULL makes every commit flush the log, so a save that returned survives a power cut.
        rc = queryText(connection.db, "PRAGMA synchronous = FULL", nullptr);
        if (rc != SQLITE_OK) return failure(connection.db, rc, "cannot set synchronous=FULL");
    }

    ValueMap loaded;
    int skipped = 0;
    rc = loadRows(connection.db, loaded, skipped);
    if (rc != SQLITE_OK) return failure(connection.db, rc, "cannot read the values");
    if (skipped > 0 && forUse)
        Log::warning("Prefs", file.string() + ": ignored " + std::to_string(skipped) +
                                  " rows whose value does not match their type");
    if (forUse) sqlite3_db_config(connection.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    values = std::move(loaded);
    return {};
}

// Copies the saved state of `source` page by page into a new file at `target`.
bool copyDatabase(sqlite3* source, const fs::path& target, std::string& why) {
    Connection copy;
    int rc = sqlite3_open_v2(target.c_str(), &copy.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // No journal and no flushes while copying: the caller flushes the finished copy once.
    if (rc == SQLITE_OK) rc = queryText(copy.db, "PRAGMA journal_mode = OFF", nullptr);
    if (rc == SQLITE_OK) rc = queryText(copy.db, "PRAGMA synchronous = OFF", nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup* pages = sqlite3_backup_init(copy.db, "main", source, "main");
        if (!pages) {
            rc = sqlite3_errcode(copy.db);
        } else {
            rc = sqlite3_backup_step(pages, -1);
            int finished = sqlite3_backup_finish(pages);
            rc = rc == SQLITE_DONE ? finished : rc;
        }
    }
    if (rc != SQLITE_OK) {
        why = "cannot copy to " + target.string() + ": " + (copy.db ? sqlite3_errmsg(copy.db) : sqlite3_errstr(rc));
        return false;
    }
    rc = sqlite3_close(copy.release());
    if (rc != SQLITE_OK) {
        why = "cannot close " + target.string() + ": " + sqlite3_errstr(rc);
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<PreferenceDatabase> PreferenceDatabase::open(const fs::path& file, ValueMap& values, CheckResult& result) {
    Connection connection;
    ValueMap loaded;
    result = openChecked(file, true, connection, loaded);
    if (result.state != FileState::Good) return nullptr;
    std::unique_ptr<PreferenceDatabase> database(new PreferenceDatabase(connection.release()));
    std::string why;
    if (!database->prepareStatements(why)) {
        result = {FileState::Damaged, why};
        return nullptr;
    }
    values = std::move(loaded);
    return database;
}

CheckResult PreferenceDatabase::check(const fs::path& file) {
    Connection connection;
    ValueMap ignored;
    return openChecked(file, false, connection, ignored);
}

bool PreferenceDatabase::createEmpty(const fs::path& file, std::string& why) {
    Connection connection;
    int rc = sqlite3_open_v2(file.c_str(), &connection.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The new file is flushed as a whole before it gets its real name, so it needs no journal
    // of its own (which would only add flushes).
    if (rc == SQLITE_OK) rc = queryText(connection.db, "PRAGMA journal_mode = OFF", nullptr);
    if (rc == SQLITE_OK) rc = queryText(connection.db, "PRAGMA synchronous = OFF", nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(connection.db, kCreateTable, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(connection.db, kSetLayoutVersion, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        why = std::string("cannot create ") + file.string() + ": " +
              (connection.db ? sqlite3_errmsg(connection.db) : sqlite3_errstr(rc));
        return false;
    }
    rc = sqlite3_close(connection.release());
    if (rc != SQLITE_OK) {
        why = std::string("cannot close ") + file.string() + ": " + sqlite3_errstr(rc);
        return false;
    }
    return true;
}

PreferenceDatabase::~PreferenceDatabase() {
    for (sqlite3_stmt* statement : {begin_, commit_, rollback_, upsert_, delete_}) sqlite3_finalize(statement);
    sqlite3_close_v2(db_);
}

bool PreferenceDatabase::prepareStatements(std::string& why) {
    struct {
        const char* sql;
        sqlite3_stmt** statement;
    } const statements[] = {
        // IMMEDIATE takes the write lock up front, so a busy file fails the save before any change.
        {"BEGIN IMMEDIATE", &begin_},
        {"COMMIT", &commit_},
        {"ROLLBACK", &rollback_},
        {kUpsert, &upsert_},
        {kDelete, &delete_},
    };
    for (const auto& s : statements) {
        int rc = sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.statement, nullptr);
        if (rc != SQLITE_OK) {
            why = std::string("cannot prepare \"") + s.sql + "\": " + sqlite3_errmsg(db_);
            return false;
        }
    }
    return true;
}

bool PreferenceDatabase::run(sqlite3_stmt* statement, std::string& why) {
    int rc = sqlite3_step(statement);
    bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
    if (!ok) why = sqlite3_errmsg(db_);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return ok;
}

bool PreferenceDatabase::write(const std::vector<Change>& changes, std::string& why) {
    if (!run(begin_, why)) return false;
    auto abandon = [this] {
        // Some errors already end the transaction inside SQLite.
        std::string ignored;
        if (!sqlite3_get_autocommit(db_)) run(rollback_, ignored);
        return false;
    };
    for (const Change& change : changes) {
        sqlite3_stmt* statement = change.value ? upsert_ : delete_;
        bindText(statement, 1, change.key);
        if (change.value) {
            bindText(statement, 2, kTypeNames[change.value->index()]);
            if (const int* i = std::get_if<int>(change.value)) sqlite3_bind_int(statement, 3, *i);
            else if (const float* f = std::get_if<float>(change.value)) sqlite3_bind_double(statement, 3, *f);
            else bindText(statement, 3, std::get<std::string>(*change.value));
        }
        if (!run(statement, why)) return abandon();
    }
    if (!run(commit_, why)) return abandon();
    return true;
}

bool PreferenceDatabase::writeBackup(const fs::path& backup, std::string& why) {
    // Built under a temporary name and renamed over the backup only once complete and flushed, so
    // a crash at any point leaves the previous backup or the new one, never a partial copy.
    fs::path temp = sidecar(backup, "-tmp");
    if (!removeWithJournals(temp, why)) return false;  // a copy a crash interrupted
    // The rename is not flushed to the folder: after a power cut the name may still point at the
    // previous backup, which is an older good save, and that saves a flush on every save.
    if (copyDatabase(db_, temp, why) && replaceWith(temp, backup, FolderSync::Skip, why)) return true;
    std::string ignored;
    removeWithJournals(temp, ignored);
    return false;
}

}  // namespace cs::prefs_detail
