#include "core/prefs/PreferenceFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

namespace cs::prefs_detail {
namespace fs = std::filesystem;

namespace {

// The files SQLite keeps beside a database: the write-ahead log, its shared-memory index and the
// rollback journal (used while a file is switched into WAL mode).
constexpr std::string_view kJournalSuffixes[] = {"-wal", "-shm", "-journal"};
constexpr std::string_view kDamagedInfix = ".damaged-";

std::string utcTimestamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

fs::path folderOf(const fs::path& file) {
    fs::path folder = file.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// Orders damaged copies oldest first: by the time in the name, then by the number a second copy
// within the same second gets ("-2" to "-99", which would not sort as text).
struct DamagedName {
    std::string name;
    std::string time;
    int number = 1;
};

std::optional<DamagedName> parseDamagedName(const std::string& name, const std::string& prefix) {
    if (!name.starts_with(prefix)) return std::nullopt;
    std::string_view rest = std::string_view(name).substr(prefix.size());
    constexpr size_t kTimeLength = 15;  // YYYYMMDD-HHMMSS
    if (rest.size() < kTimeLength) return std::nullopt;
    DamagedName parsed{name, std::string(rest.substr(0, kTimeLength)), 1};
    rest.remove_prefix(kTimeLength);
    if (rest.empty()) return parsed;
    if (rest.front() != '-' || rest.size() < 2 || rest.size() > 3) return std::nullopt;  // a journal, or not ours
    int number = 0;
    for (char c : rest.substr(1)) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + (c - '0');
    }
    parsed.number = number;
    return parsed;
}

}  // namespace

fs::path sidecar(const fs::path& file, std::string_view suffix) {
    fs::path result = file;
    result += suffix;
    return result;
}

std::string plainSystemError(int error) {
    switch (error) {
        case EROFS: return "the storage is read-only";
        case ENOSPC:
        case EDQUOT: return "the storage is full";
        case EACCES:
        case EPERM: return "the game is not allowed to write there (permission denied)";
        case EIO: return "the storage failed to read or write (input/output error)";
        case ENOENT: return "it does not exist";
        case ENOTDIR: return "a file stands where a folder should be";
        case EISDIR: return "a folder stands where a file should be";
        default: return std::strerror(error);
    }
}

bool removeJournals(PreferenceDisk& disk, const fs::path& file, std::string& why) {
    bool ok = true;
    for (std::string_view suffix : kJournalSuffixes) ok = disk.remove(sidecar(file, suffix), why) && ok;
    return ok;
}

bool removeWithJournals(PreferenceDisk& disk, const fs::path& file, std::string& why) {
    bool ok = disk.remove(file, why);
    return removeJournals(disk, file, why) && ok;
}

bool replaceWith(PreferenceDisk& disk, const fs::path& temp, const fs::path& target, FolderSync folderSync,
                 std::string& why) {
    if (!disk.syncFile(temp, why)) return false;
    if (!disk.rename(temp, target, why)) return false;
    return folderSync == FolderSync::Skip || disk.syncFolder(folderOf(target), why);
}

std::optional<fs::path> moveAside(PreferenceDisk& disk, const fs::path& file, std::string& why) {
    const std::string time = utcTimestamp();
    fs::path base = sidecar(file, std::string(kDamagedInfix) + time);
    // Two recoveries within a second (a file that is damaged again at once) get numbered names,
    // each above the numbers in use, so the newest always sorts last.
    const std::string prefix = file.filename().string() + std::string(kDamagedInfix);
    int highest = 0;
    for (const std::string& name : disk.names(folderOf(file)))
        if (std::optional<DamagedName> parsed = parseDamagedName(name, prefix); parsed && parsed->time == time)
            highest = std::max(highest, parsed->number);
    auto taken = [&disk](const fs::path& path) {
        PreferenceDisk::Kind kind = PreferenceDisk::Kind::Missing, walKind = PreferenceDisk::Kind::Missing;
        std::string ignored;
        if (!disk.kind(path, kind, ignored) || !disk.kind(sidecar(path, "-wal"), walKind, ignored)) return true;
        return kind != PreferenceDisk::Kind::Missing || walKind != PreferenceDisk::Kind::Missing;
    };
    fs::path aside = base;
    if (highest > 0 || taken(aside)) {
        for (int n = std::max(highest + 1, 2);; ++n) {
            if (n > 99) {
                why = "too many damaged copies named " + base.string();
                return std::nullopt;
            }
            aside = sidecar(sidecar(base, "-"), std::to_string(n));
            if (!taken(aside)) break;
        }
    }

    std::string renameWhy;
    if (!disk.rename(file, aside, renameWhy)) {
        why = "cannot move it aside: " + renameWhy;
        return std::nullopt;
    }
    for (std::string_view suffix : kJournalSuffixes) {
        fs::path journal = sidecar(file, suffix);
        PreferenceDisk::Kind kind = PreferenceDisk::Kind::Missing;
        std::string ignored;
        if (disk.kind(journal, kind, ignored) && kind == PreferenceDisk::Kind::Missing) continue;
        // A log left behind would be replayed into the file that replaces this one: if it
        // cannot go along, it has to go.
        if (!disk.rename(journal, sidecar(aside, suffix), ignored) && !disk.remove(journal, why)) return std::nullopt;
    }
    std::string ignored;
    disk.syncFolder(folderOf(file), ignored);  // the next steps flush the folder again; a failure here loses nothing
    return aside;
}

std::vector<fs::path> pruneDamagedCopies(PreferenceDisk& disk, const fs::path& file, const fs::path& justMoved, int keep) {
    const std::string prefix = file.filename().string() + std::string(kDamagedInfix);
    const fs::path folder = folderOf(file);
    // The time in a name says when a copy was moved aside only if the clock was right then and
    // nobody else named a file so; when its contents last changed is the disk's own record, and
    // copies moved aside one after another changed in that order (each replacement was written
    // after the copy before it was moved). The name breaks ties of a coarse clock.
    struct Copy {
        DamagedName name;
        fs::file_time_type modified;
    };
    std::vector<Copy> copies;
    for (const std::string& name : disk.names(folder)) {
        std::optional<DamagedName> parsed = parseDamagedName(name, prefix);
        if (!parsed || folder / name == justMoved) continue;
        PreferenceDisk::Kind kind = PreferenceDisk::Kind::Missing;
        fs::file_time_type modified;
        std::string ignored;
        // Only files: something else under such a name was not put there by the store. A copy
        // whose age cannot be read is kept rather than removed on a guess.
        if (disk.kind(folder / name, kind, ignored) && kind == PreferenceDisk::Kind::File &&
            disk.modifiedTime(folder / name, modified, ignored))
            copies.push_back({std::move(*parsed), modified});
    }
    std::vector<fs::path> removed;
    const int othersKept = std::max(keep - 1, 0);
    if (static_cast<int>(copies.size()) <= othersKept) return removed;
    std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) {
        if (a.modified != b.modified) return a.modified < b.modified;
        return a.name.time != b.name.time ? a.name.time < b.name.time : a.name.number < b.name.number;
    });
    for (size_t i = 0; i + othersKept < copies.size(); ++i) {
        std::string ignored;
        if (removeWithJournals(disk, folder / copies[i].name.name, ignored)) removed.push_back(folder / copies[i].name.name);
    }
    return removed;
}

}  // namespace cs::prefs_detail
