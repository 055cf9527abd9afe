#include "core/prefs/PreferenceFiles.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace cs::prefs_detail {
namespace fs = std::filesystem;

namespace {

// The files SQLite keeps beside a database: the write-ahead log, its shared-memory index and the
// rollback journal (used while a file is switched into WAL mode).
constexpr std::string_view kJournalSuffixes[] = {"-wal", "-shm", "-journal"};

bool syncPath(const fs::path& path, int flags, std::string& why) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) {
        why = "cannot open " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    bool ok = ::fsync(fd) == 0;
    if (!ok) why = "cannot flush " + path.string() + ": " + std::strerror(errno);
    ::close(fd);
    return ok;
}

bool syncFolderOf(const fs::path& file, std::string& why) {
    fs::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    return syncPath(folder, O_RDONLY | O_DIRECTORY, why);
}

bool removeIfPresent(const fs::path& path, std::string& why) {
    std::error_code ec;
    if (!fs::remove(path, ec) && ec) {
        why = "cannot remove " + path.string() + ": " + ec.message();
        return false;
    }
    return true;
}

std::string utcTimestamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

}  // namespace

fs::path sidecar(const fs::path& file, std::string_view suffix) {
    fs::path result = file;
    result += suffix;
    return result;
}

bool removeJournals(const fs::path& file, std::string& why) {
    bool ok = true;
    for (std::string_view suffix : kJournalSuffixes) ok = removeIfPresent(sidecar(file, suffix), why) && ok;
    return ok;
}

bool removeWithJournals(const fs::path& file, std::string& why) {
    bool ok = removeIfPresent(file, why);
    return removeJournals(file, why) && ok;
}

bool syncFile(const fs::path& file, std::string& why) { return syncPath(file, O_RDONLY, why); }

bool replaceWith(const fs::path& temp, const fs::path& target, FolderSync folderSync, std::string& why) {
    if (!syncFile(temp, why)) return false;
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) {
        why = "cannot rename " + temp.string() + " to " + target.string() + ": " + ec.message();
        return false;
    }
    return folderSync == FolderSync::Skip || syncFolderOf(target, why);
}

std::optional<fs::path> moveAside(const fs::path& file, std::string& why) {
    std::error_code ec;
    fs::path base = sidecar(file, ".damaged-" + utcTimestamp());
    fs::path aside = base;
    // Two recoveries within a second (a file that is damaged again at once) get numbered names.
    for (int n = 2; fs::exists(aside, ec) || fs::exists(sidecar(aside, "-wal"), ec); ++n) {
        if (n > 99) {
            why = "too many damaged copies named " + base.string();
            return std::nullopt;
        }
        aside = sidecar(sidecar(base, "-"), std::to_string(n));
    }

    fs::rename(file, aside, ec);
    if (ec) {
        why = "cannot rename it to " + aside.string() + ": " + ec.message();
        return std::nullopt;
    }
    for (std::string_view suffix : kJournalSuffixes) {
        fs::path journal = sidecar(file, suffix);
        if (!fs::exists(journal, ec)) continue;
        fs::rename(journal, sidecar(aside, suffix), ec);
        // A log left behind would be replayed into the file that replaces this one: if it
        // cannot go along, it has to go.
        if (ec && !removeIfPresent(journal, why)) return std::nullopt;
    }
    std::string ignored;
    syncFolderOf(file, ignored);  // the next steps flush the folder again; a failure here loses nothing
    return aside;
}

}  // namespace cs::prefs_detail
