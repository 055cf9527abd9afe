#pragma once
// Shared helpers of the preference store tests: a scratch folder and direct looks at the files,
// taken with SQLite itself so they do not depend on the store's own checks.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace cs::test {

/// A fresh folder under the system temp folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    [[nodiscard]] std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

[[nodiscard]] std::string readFile(const std::filesystem::path& file);
void writeFile(const std::filesystem::path& file, std::string_view bytes);
/// Names in `folder` that start with `prefix`, sorted.
[[nodiscard]] std::vector<std::string> filesStartingWith(const std::filesystem::path& folder, std::string_view prefix);

struct RawLook {
    std::string integrity = "ok";         // or SQLite's first complaint
    std::optional<std::int64_t> counter;  // the stored value of `key`, if the check passed and the key is there
};

/// Copies `file` (and its -wal, if any) to `scratch`, opens the copy with SQLite, runs the integrity
/// check and reads one value straight from the prefs table.
[[nodiscard]] RawLook lookAt(const std::filesystem::path& file, const std::filesystem::path& scratch, std::string_view key);

/// Holds SQLite's write lock on a database until destroyed, as another process would.
class WriteLock {
public:
    explicit WriteLock(const std::filesystem::path& file);
    ~WriteLock();
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    [[nodiscard]] bool held() const { return held_; }

private:
    sqlite3* db_ = nullptr;
    bool held_ = false;
};

enum class WalOnClose { Fold, Keep };

/// Commits `sql` to `file` behind the store's back. With WalOnClose::Keep the connection closes without
/// folding the log into the file, so the change lives only in the -wal file, as after a crash.
bool commitDirectly(const std::filesystem::path& file, const char* sql, WalOnClose wal);

}  // namespace cs::test
