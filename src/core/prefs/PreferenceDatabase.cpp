#include "core/prefs/PreferenceDatabase.h"

#include "core/foundation/Log.h"
#include "core/prefs/PreferenceFiles.h"
#include "core/prefs/PreferenceSalvage.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <set>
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
// Records live in a table of their own, made by the first save that writes one: files from before
// records existed stay as they are until then, and every reader of the prefs table is unchanged.
constexpr const char* kCreateRecords =
    "CREATE TABLE IF NOT EXISTS records (key TEXT PRIMARY KEY NOT NULL, data BLOB NOT NULL) WITHOUT ROWID";
constexpr const char* kHasRecords = "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'records'";
constexpr const char* kSelectRecords = "SELECT key, data FROM records";
constexpr const char* kPutRecord =
    "INSERT INTO records (key, data) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET data = excluded.data";
constexpr const char* kDeleteRecord = "DELETE FROM records WHERE key = ?1";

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

// Finalizes on scope exit.
struct Statement {
    sqlite3_stmt* statement = nullptr;
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(statement); }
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

// What went wrong in words a player can act on, SQLite's own words after them for a maintainer.
std::string problem(sqlite3* db, int rc) {
    const int code = db ? sqlite3_extended_errcode(db) : rc;
    const int error = db ? sqlite3_system_errno(db) : 0;
    const std::string detail = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    std::string plain;
    if (error == EROFS || (code & 0xff) == SQLITE_READONLY) plain = "the storage is read-only";
    else if (error == ENOSPC || error == EDQUOT || (code & 0xff) == SQLITE_FULL) plain = "the storage is full";
    else if (error == EACCES || error == EPERM || (code & 0xff) == SQLITE_PERM)
        plain = "the game is not allowed to write there";
    else if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED) plain = "another program is using the file";
    else if ((code & 0xff) == SQLITE_IOERR) plain = "the storage failed to read or write";
    else if ((code & 0xff) == SQLITE_CANTOPEN) plain = "the file cannot be opened";
    else if ((code & 0xff) == SQLITE_NOMEM) plain = "out of memory";
    else if ((code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB) plain = "the file is damaged";
    return plain.empty() ? detail : plain + " (SQLite: " + detail + ")";
}

CheckResult failure(sqlite3* db, int rc, std::string_view step) {
    return {stateForError(db ? sqlite3_extended_errcode(db) : rc), std::string(step) + ": " + problem(db, rc)};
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
    Statement s;
    int rc = sqlite3_prepare_v2(db, sql, -1, &s.statement, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(s.statement);
    if (rc == SQLITE_ROW && firstColumn) *firstColumn = columnText(s.statement, 0);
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

StoredValue columnValue(sqlite3_stmt* statement, int column) {
    StoredValue stored;
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER:
            stored.storage = StoredValue::Storage::Integer;
            stored.integer = sqlite3_column_int64(statement, column);
            break;
        case SQLITE_FLOAT:
            stored.storage = StoredValue::Storage::Float;
            stored.real = sqlite3_column_double(statement, column);
            break;
        case SQLITE_TEXT:
            stored.storage = StoredValue::Storage::Text;
            stored.bytes = columnText(statement, column);
            break;
        case SQLITE_BLOB:
            stored.storage = StoredValue::Storage::Blob;
            stored.bytes = {static_cast<const char*>(sqlite3_column_blob(statement, column)),
                            static_cast<size_t>(sqlite3_column_bytes(statement, column))};
            break;
        default: break;
    }
    return stored;
}

// What a value column holds, for a log line: "text \"abc\"", "a float 2.5".
std::string describeStored(const StoredValue& stored) {
    switch (stored.storage) {
        case StoredValue::Storage::Integer: return "an int " + std::to_string(stored.integer);
        case StoredValue::Storage::Float: {
            char text[32];
            std::snprintf(text, sizeof text, "%.9g", stored.real);
            return std::string("a float ") + text;
        }
        case StoredValue::Storage::Text: return "text " + quoted(stored.bytes);
        case StoredValue::Storage::Blob: return "binary data of " + std::to_string(stored.bytes.size()) + " bytes";
        case StoredValue::Storage::Null: break;
    }
    return "no value";
}

int loadRows(sqlite3* db, ValueMap& values, std::vector<UnusableRow>& unusable) {
    Statement s;
    int rc = sqlite3_prepare_v2(db, kSelectAll, -1, &s.statement, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(s.statement)) == SQLITE_ROW) {
        Value value;
        std::string found;
        std::string key(columnText(s.statement, 0));
        if (readValue(columnText(s.statement, 1), columnValue(s.statement, 2), value, found))
            values.insert_or_assign(std::move(key), std::move(value));
        else
            unusable.push_back({std::move(key), std::move(found)});
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int openConnection(PreferenceDisk& disk, const fs::path& file, int flags, Connection& connection) {
    int rc = sqlite3_open_v2(file.c_str(), &connection.db, flags, disk.sqliteVfs());
    if (connection.db) {
        sqlite3_extended_result_codes(connection.db, 1);
        sqlite3_busy_timeout(connection.db, kBusyTimeoutMs);
    }
    return rc;
}

// The integrity check and the load of every row, on a connection already open.
CheckResult checkAndLoad(Connection& connection, ValueMap& values, std::vector<UnusableRow>& unusable) {
    std::string verdict;
    int rc = queryText(connection.db, "PRAGMA integrity_check", &verdict);
    if (rc != SQLITE_OK) return failure(connection.db, rc, "integrity check");
    if (verdict != "ok") return {FileState::Damaged, "integrity check: " + oneLine(verdict)};
    ValueMap loaded;
    std::vector<UnusableRow> skipped;
    rc = loadRows(connection.db, loaded, skipped);
    if (rc != SQLITE_OK) return failure(connection.db, rc, "cannot read the values");
    values = std::move(loaded);
    unusable = std::move(skipped);
    return {};
}

CheckResult checkSize(PreferenceDisk& disk, const fs::path& file) {
    std::uint64_t size = 0;
    std::string why;
    if (!disk.fileSize(file, size, why)) return {FileState::Unavailable, why};
    // SQLite takes an empty file for a new database; ours are never empty once in place.
    if (size == 0) return {FileState::Damaged, "the file is empty"};
    return {};
}

// Opens `file` (which must exist), runs the integrity check and loads every row. With `forUse` the
// connection is also set up for the store's writes.
CheckResult openChecked(PreferenceDisk& disk, const fs::path& file, bool forUse, Connection& connection, ValueMap& values,
                        std::vector<UnusableRow>& unusable) {
    CheckResult size = checkSize(disk, file);
    if (size.state != FileState::Good) return size;

    int rc = openConnection(disk, file, SQLITE_OPEN_READWRITE, connection);
    if (rc != SQLITE_OK) return failure(connection.db, rc, "cannot open it");
    // Closing would otherwise fold the log into the file: a file that fails the check must be
    // moved aside exactly as it was found, log included.
    sqlite3_db_config(connection.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // A file the storage lets us read but not write: the store cannot save to it.
    if (forUse && sqlite3_db_readonly(connection.db, "main") == 1)
        return {FileState::Unavailable, "the storage is read-only"};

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
        // Deleted rows and freed pages are wiped (Debian's SQLite does so by default, the
        // browser build's does not), so the salvage of a damaged file never meets an old value
        // where a row used to be.
        rc = queryText(connection.db, "PRAGMA secure_delete = ON", nullptr);
        if (rc != SQLITE_OK) return failure(connection.db, rc, "cannot set secure_delete=ON");
    }

    ValueMap loaded;
    std::vector<UnusableRow> skipped;
    rc = loadRows(connection.db, loaded, skipped);
    if (rc != SQLITE_OK) return failure(connection.db, rc, "cannot read the values");
    if (forUse) sqlite3_db_config(connection.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    values = std::move(loaded);
    unusable = std::move(skipped);
    return {};
}

// "file:" URI of a path, for the immutable open of a file on read-only storage.
std::string fileUri(const fs::path& file, std::string_view parameters) {
    std::string uri = "file:";
    for (unsigned char c : file.string()) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7f) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        } else {
            uri += static_cast<char>(c);
        }
    }
    uri += '?';
    uri += parameters;
    return uri;
}

// Copies the saved state of `source` page by page into a new file at `target`.
bool copyDatabase(PreferenceDisk& disk, sqlite3* source, const fs::path& target, std::string& why) {
    Connection copy;
    int rc = openConnection(disk, target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, copy);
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
        why = "cannot copy to " + target.string() + ": " + problem(copy.db, rc);
        return false;
    }
    rc = sqlite3_close(copy.release());
    if (rc != SQLITE_OK) {
        why = "cannot close " + target.string() + ": " + problem(nullptr, rc);
        return false;
    }
    return true;
}

// Runs a scan of the table forwards until the first unreadable page, then backwards from the end
// until the same or until it meets a key the forward scan read, so one damaged page in the middle
// costs only the rows on it. A key read twice in one direction is a damaged cell that points into
// another one: it is passed over, and the scan goes on. `row` sees each key once, in column 0.
// False when some rows could not be reached.
template <typename Row>
bool scanBothWays(sqlite3* db, const char* forwards, const char* backwards, Row&& row) {
    std::map<std::string, bool, std::less<>> seen;  // key: read by the backward scan
    auto scan = [&](const char* sql, bool back) {
        Statement s;
        int rc = sqlite3_prepare_v2(db, sql, -1, &s.statement, nullptr);
        if (rc != SQLITE_OK) return rc;
        while ((rc = sqlite3_step(s.statement)) == SQLITE_ROW) {
            auto [it, fresh] = seen.try_emplace(std::string(columnText(s.statement, 0)), back);
            if (fresh) row(s.statement);
            else if (back && !it->second) return SQLITE_DONE;  // met the forward scan
        }
        return rc;
    };
    if (scan(forwards, false) == SQLITE_DONE) return true;
    scan(backwards, true);
    return false;
}

}  // namespace

std::string quoted(std::string_view text) {
    constexpr size_t kLongest = 60;
    std::string out = "\"";
    for (size_t i = 0; i < text.size() && i < kLongest; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (text.size() > kLongest) out += "...";
    return out + "\"";
}

bool readValue(std::string_view type, const StoredValue& stored, Value& value, std::string& found) {
    using Storage = StoredValue::Storage;
    if (type == kTypeNames[0]) {
        if (stored.storage == Storage::Integer && stored.integer >= std::numeric_limits<int>::min() &&
            stored.integer <= std::numeric_limits<int>::max()) {
            value.emplace<0>(static_cast<int>(stored.integer));
            return true;
        }
        found = "stored as an int but holds " + describeStored(stored) +
                (stored.storage == Storage::Integer ? " (beyond 32 bits)" : "");
        return false;
    }
    if (type == kTypeNames[1]) {
        // SQLite stores a bound NaN as NULL.
        if (stored.storage == Storage::Null) value.emplace<1>(std::numeric_limits<float>::quiet_NaN());
        else if (stored.storage == Storage::Float) value.emplace<1>(static_cast<float>(stored.real));
        else if (stored.storage == Storage::Integer) value.emplace<1>(static_cast<float>(static_cast<double>(stored.integer)));
        else {
            found = "stored as a float but holds " + describeStored(stored);
            return false;
        }
        return true;
    }
    if (type == kTypeNames[2]) {
        if (stored.storage == Storage::Text) {
            value.emplace<2>(stored.bytes);
            return true;
        }
        found = "stored as a string but holds " + describeStored(stored);
        return false;
    }
    found = "of unknown type " + quoted(type);
    return false;
}

std::unique_ptr<PreferenceDatabase> PreferenceDatabase::open(PreferenceDisk& disk, const fs::path& file, ValueMap& values,
                                                             std::vector<UnusableRow>& unusable, CheckResult& result) {
    Connection connection;
    ValueMap loaded;
    std::vector<UnusableRow> skipped;
    result = openChecked(disk, file, true, connection, loaded, skipped);
    if (result.state != FileState::Good) return nullptr;
    std::unique_ptr<PreferenceDatabase> database(new PreferenceDatabase(disk, connection.release()));
    std::string why;
    if (!database->prepareStatements(why)) {
        result = {FileState::Damaged, why};
        return nullptr;
    }
    values = std::move(loaded);
    unusable = std::move(skipped);
    return database;
}

CheckResult PreferenceDatabase::check(PreferenceDisk& disk, const fs::path& file) {
    Connection connection;
    ValueMap ignored;
    std::vector<UnusableRow> ignoredRows;
    return openChecked(disk, file, false, connection, ignored, ignoredRows);
}

CheckResult PreferenceDatabase::readOnly(PreferenceDisk& disk, const fs::path& file, ValueMap& values,
                                         std::vector<UnusableRow>& unusable) {
    CheckResult size = checkSize(disk, file);
    if (size.state != FileState::Good) return size;
    Connection connection;
    int rc = openConnection(disk, file, SQLITE_OPEN_READONLY, connection);
    CheckResult result = rc == SQLITE_OK ? checkAndLoad(connection, values, unusable)
                                         : failure(connection.db, rc, "cannot open it");
    if (result.state != FileState::Unavailable) return result;
    // On read-only storage SQLite cannot make the index of a log that is not there; a file the
    // last run closed has its log folded in, and then reading it as unchanging loses nothing.
    Connection immutable;
    rc = sqlite3_open_v2(fileUri(file, "immutable=1").c_str(), &immutable.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                         disk.sqliteVfs());
    if (rc != SQLITE_OK) return result;
    CheckResult second = checkAndLoad(immutable, values, unusable);
    return second.state == FileState::Good ? second : result;
}

Salvage PreferenceDatabase::salvage(PreferenceDisk& disk, const fs::path& file) {
    // Reading a file in WAL mode makes its log and index beside it; the damaged copy is to stay as
    // it was found, so those that were not there go again.
    std::vector<fs::path> made;
    for (std::string_view suffix : {"-wal", "-shm"}) {
        PreferenceDisk::Kind kind = PreferenceDisk::Kind::Missing;
        std::string ignored;
        if (disk.kind(sidecar(file, suffix), kind, ignored) && kind == PreferenceDisk::Kind::Missing)
            made.push_back(sidecar(file, suffix));
    }
    Salvage result = salvageRows(disk, file);
    // What SQLite cannot reach may still lie intact on the pages: a damaged header or schema row
    // keeps SQLite from reading any row at all, or any value (a column's name changed).
    const bool unread = std::any_of(result.unusable.begin(), result.unusable.end(),
                                    [](const UnusableRow& row) { return row.found == kCannotBeRead; });
    if (result.unreadableRows || unread) addRowsFromPages(result, readRowsFromPages(disk, file));
    for (const fs::path& path : made) {
        std::string ignored;
        disk.remove(path, ignored);
    }
    return result;
}

Salvage PreferenceDatabase::salvageRows(PreferenceDisk& disk, const fs::path& file) {
    Salvage result;
    Connection connection;
    if (openConnection(disk, file, SQLITE_OPEN_READONLY, connection) != SQLITE_OK) {
        result.unreadableRows = true;
        return result;
    }
    sqlite3_db_config(connection.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // The rows whole, as far as each direction gets. A lookup by key would not do: the search
    // for one key compares it with its neighbours, and a neighbour on a damaged page fails it.
    std::set<std::string> seen;
    const bool complete = scanBothWays(connection.db, "SELECT key, type, value FROM prefs ORDER BY key ASC",
                                       "SELECT key, type, value FROM prefs ORDER BY key DESC", [&](sqlite3_stmt* s) {
        std::string key(columnText(s, 0));
        seen.insert(key);
        Value value;
        std::string found;
        if (readValue(columnText(s, 1), columnValue(s, 2), value, found)) result.values.insert_or_assign(std::move(key), std::move(value));
        else result.unusable.push_back({std::move(key), std::move(found)});
    });
    if (complete) return result;
    // Keys alone read further (they sit at the start of a row), which names the rows that are lost.
    std::set<std::string> keys;
    result.unreadableRows = !scanBothWays(connection.db, "SELECT key FROM prefs ORDER BY key ASC",
                                          "SELECT key FROM prefs ORDER BY key DESC",
                                          [&](sqlite3_stmt* s) { keys.emplace(columnText(s, 0)); });
    for (const std::string& key : keys)
        if (!seen.count(key)) result.unusable.push_back({key, std::string(kCannotBeRead)});
    return result;
}

bool PreferenceDatabase::create(PreferenceDisk& disk, const fs::path& file, const ValueMap& values, std::string& why) {
    Connection connection;
    int rc = openConnection(disk, file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, connection);
    // The new file is flushed as a whole before it gets its real name, so it needs no journal
    // of its own (which would only add flushes).
    if (rc == SQLITE_OK) rc = queryText(connection.db, "PRAGMA journal_mode = OFF", nullptr);
    if (rc == SQLITE_OK) rc = queryText(connection.db, "PRAGMA synchronous = OFF", nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(connection.db, kCreateTable, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(connection.db, kSetLayoutVersion, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && !values.empty()) {
        Statement insert;
        rc = sqlite3_exec(connection.db, "BEGIN", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(connection.db, kUpsert, -1, &insert.statement, nullptr);
        for (auto it = values.begin(); rc == SQLITE_OK && it != values.end(); ++it) {
            bindText(insert.statement, 1, it->first);
            bindText(insert.statement, 2, kTypeNames[it->second.index()]);
            if (const int* i = std::get_if<int>(&it->second)) sqlite3_bind_int(insert.statement, 3, *i);
            else if (const float* f = std::get_if<float>(&it->second)) sqlite3_bind_double(insert.statement, 3, *f);
            else bindText(insert.statement, 3, std::get<std::string>(it->second));
            rc = sqlite3_step(insert.statement);
            rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
            sqlite3_reset(insert.statement);
        }
        if (rc == SQLITE_OK) rc = sqlite3_exec(connection.db, "COMMIT", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        why = "cannot create " + file.string() + ": " + problem(connection.db, rc);
        return false;
    }
    rc = sqlite3_close(connection.release());
    if (rc != SQLITE_OK) {
        why = "cannot close " + file.string() + ": " + problem(nullptr, rc);
        return false;
    }
    return true;
}

PreferenceDatabase::~PreferenceDatabase() {
    for (sqlite3_stmt* statement : {begin_, commit_, rollback_, upsert_, delete_, putRecord_, deleteRecord_})
        sqlite3_finalize(statement);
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
    if (!ok) why = problem(db_, rc);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return ok;
}

bool PreferenceDatabase::write(const std::vector<Change>& changes, const std::vector<RecordChange>& records,
                               std::string& why) {
    if (!run(begin_, why)) return false;
    auto abandon = [this] {
        // Some errors already end the transaction inside SQLite.
        std::string ignored;
        if (!sqlite3_get_autocommit(db_)) run(rollback_, ignored);
        return false;
    };
    if (!records.empty()) {
        // Inside the transaction: a save that fails takes the new table back with it.
        int rc = sqlite3_exec(db_, kCreateRecords, nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK && !putRecord_)
            rc = sqlite3_prepare_v3(db_, kPutRecord, -1, SQLITE_PREPARE_PERSISTENT, &putRecord_, nullptr);
        if (rc == SQLITE_OK && !deleteRecord_)
            rc = sqlite3_prepare_v3(db_, kDeleteRecord, -1, SQLITE_PREPARE_PERSISTENT, &deleteRecord_, nullptr);
        if (rc != SQLITE_OK) {
            why = "cannot make the records table: " + problem(db_, rc);
            return abandon();
        }
        for (const RecordChange& change : records) {
            sqlite3_stmt* statement = change.bytes ? putRecord_ : deleteRecord_;
            bindText(statement, 1, change.key);
            if (change.bytes)
                sqlite3_bind_blob64(statement, 2, change.bytes->empty() ? "" : change.bytes->data(), change.bytes->size(),
                                    SQLITE_STATIC);
            if (!run(statement, why)) return abandon();
        }
    }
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

bool PreferenceDatabase::loadRecords(RecordMap& records, std::string& why) {
    records.clear();
    Statement has;
    int rc = sqlite3_prepare_v2(db_, kHasRecords, -1, &has.statement, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(has.statement);
    if (rc == SQLITE_DONE) return true;  // no table: no record was ever saved
    if (rc != SQLITE_ROW) {
        why = problem(db_, rc);
        return false;
    }
    Statement select;
    rc = sqlite3_prepare_v2(db_, kSelectRecords, -1, &select.statement, nullptr);
    if (rc != SQLITE_OK) {
        why = problem(db_, rc);
        return false;
    }
    while ((rc = sqlite3_step(select.statement)) == SQLITE_ROW) {
        const void* data = sqlite3_column_blob(select.statement, 1);
        const auto size = static_cast<size_t>(sqlite3_column_bytes(select.statement, 1));
        records.insert_or_assign(std::string(columnText(select.statement, 0)),
                                 data ? std::string(static_cast<const char*>(data), size) : std::string());
    }
    if (rc != SQLITE_DONE) {
        why = problem(db_, rc);
        records.clear();
        return false;
    }
    return true;
}

bool PreferenceDatabase::writeBackup(const fs::path& backup, std::string& why) {
    // Built under a temporary name and renamed over the backup only once complete and flushed, so
    // a crash at any point leaves the previous backup or the new one, never a partial copy.
    fs::path temp = sidecar(backup, "-tmp");
    if (!removeWithJournals(disk_, temp, why)) return false;  // a copy a crash interrupted
    // The rename is not flushed to the folder: after a power cut the name may still point at the
    // previous backup, which is an older good save, and that saves a flush on every save.
    if (copyDatabase(disk_, db_, temp, why) && replaceWith(disk_, temp, backup, FolderSync::Skip, why)) return true;
    std::string ignored;
    removeWithJournals(disk_, temp, ignored);
    return false;
}

}  // namespace cs::prefs_detail
