/*
 * Gives the preference tests scratch folders, plain file access and their own SQLite connections
 * to a database file. lookAt() examines a copy, so that looking never changes the original or its
 * log. WriteLock and commitDirectly() work on the file itself to play a second program that blocks
 * the store or changes its data.
 */
#include "PrefsTestSupport.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace cs::test {
namespace fs = std::filesystem;

TempDir::TempDir() {
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and pattern
    // holds the real folder name afterwards.
    std::string pattern = (fs::temp_directory_path() / "cs-prefs-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The overload with an error code is used because an exception leaving a destructor would end
    // the test program.
    fs::remove_all(path_, ec);
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> filesStartingWith(const fs::path& folder, std::string_view prefix) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name.starts_with(prefix)) names.push_back(name);
    }
    // Directory iteration has no fixed order; sorting lets tests compare the result with a literal
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

RawLook lookAt(const fs::path& file, const fs::path& scratch, std::string_view key) {
    // Whatever was in scratch is deleted, so it must not be a folder that holds the file under
    // examination.
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    fs::path copy = scratch / "copy.db";
    fs::copy_file(file, copy);
    fs::path log = file;
    log += "-wal";
    // The log has to be named after the copy, or SQLite would not find it and commits not yet
    // folded into the main file would be missing.
    if (fs::exists(log)) fs::copy_file(log, scratch / "copy.db-wal");

    RawLook look;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        look.integrity = sqlite3_errmsg(db);
        // A failed open usually still yields a handle. It carries the error text, which must be
        // read before closing, and it has to be closed too.
        sqlite3_close(db);
        return look;
    }
    // A throwaway copy: folding its log back on close would only cost flushes.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        look.integrity = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    else
        look.integrity = sqlite3_errmsg(db);
    sqlite3_finalize(statement);

    if (look.integrity == "ok" &&
        sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &statement, nullptr) == SQLITE_OK) {
        // The length is passed explicitly, so a key containing a NUL is bound whole.
        sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(statement) == SQLITE_ROW) look.counter = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return look;
}

WriteLock::WriteLock(const fs::path& file) {
    // IMMEDIATE takes the write lock right away, where a plain BEGIN would wait for the first
    // write. If either call fails, held_ stays false and the destructor only closes.
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
        held_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
}

WriteLock::~WriteLock() {
    if (held_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
}

bool commitDirectly(const fs::path& file, const char* sql, WalOnClose wal) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
              sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, wal == WalOnClose::Keep, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

}  // namespace cs::test
