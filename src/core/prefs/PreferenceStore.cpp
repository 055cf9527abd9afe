#include "core/prefs/PreferenceStore.h"

#include "core/foundation/Log.h"
#include "core/prefs/PreferenceDatabase.h"
#include "core/prefs/PreferenceFiles.h"

#include <exception>
#include <optional>
#include <system_error>

namespace cs {
namespace fs = std::filesystem;
using prefs_detail::Change;
using prefs_detail::CheckResult;
using prefs_detail::FileState;
using prefs_detail::PreferenceDatabase;
using prefs_detail::Value;
using prefs_detail::ValueMap;

namespace {

constexpr std::string_view kLog = "Prefs";

template <typename T, typename Default>
T read(const ValueMap& values, std::string_view key, Default defaultValue) {
    auto it = values.find(key);
    if (it == values.end()) return T(defaultValue);
    const T* value = std::get_if<T>(&it->second);
    return value ? *value : T(defaultValue);
}

// Checks a copy of the backup and renames that copy into the file's place.
bool restoreBackup(const fs::path& backup, const fs::path& file, std::string& why) {
    fs::path temp = prefs_detail::sidecar(file, ".new-tmp");
    if (!prefs_detail::removeWithJournals(temp, why)) return false;
    std::error_code ec;
    fs::copy_file(backup, temp, ec);
    if (ec) {
        why = "cannot copy it: " + ec.message();
        return false;
    }
    CheckResult result = PreferenceDatabase::check(temp);
    std::string ignored;
    if (result.state == FileState::Good && prefs_detail::removeJournals(temp, why) &&
        prefs_detail::replaceWith(temp, file, prefs_detail::FolderSync::Flush, why))
        return true;
    if (result.state != FileState::Good) why = result.why;
    prefs_detail::removeWithJournals(temp, ignored);
    return false;
}

}  // namespace

PreferenceStore::PreferenceStore() = default;

PreferenceStore::~PreferenceStore() {
    if (db_ && !dirty_.empty())
        Log::debug(kLog, "closing " + file_.string() + " drops " + std::to_string(dirty_.size()) + " unsaved writes");
}

std::unique_ptr<PreferenceStore> PreferenceStore::open(const fs::path& file) {
    std::unique_ptr<PreferenceStore> store(new PreferenceStore());
    store->file_ = file;
    store->wantsFile_ = true;
    std::string why;
    bool attached = false;
    try {
        attached = store->attachFile(why);
    } catch (const std::exception& e) {
        // Only allocation can throw on this path; the game still starts, on its defaults.
        why = e.what();
    }
    if (!attached) {
        store->db_.reset();
        store->values_.clear();
        Log::error(kLog, "cannot use " + file.string() + " (" + why +
                             "); preferences stay in memory and are not saved this run");
    }
    return store;
}

std::unique_ptr<PreferenceStore> PreferenceStore::openInMemory() {
    return std::unique_ptr<PreferenceStore>(new PreferenceStore());
}

bool PreferenceStore::attachFile(std::string& why) {
    std::error_code ec;
    fs::path folder = file_.parent_path();
    if (!folder.empty()) {
        fs::create_directories(folder, ec);
        if (ec) {
            why = "cannot create the folder " + folder.string() + ": " + ec.message();
            return false;
        }
    }
    fs::file_status status = fs::status(file_, ec);
    if (status.type() == fs::file_type::not_found) {
        if (!restoreMissing(why)) return false;
    } else if (ec) {
        why = "cannot look at it: " + ec.message();
        return false;
    } else if (!fs::is_regular_file(status)) {
        why = "it is not a regular file";
        return false;
    }

    CheckResult result;
    db_ = PreferenceDatabase::open(file_, values_, result);
    if (!db_ && result.state == FileState::Damaged) {
        if (!recoverDamaged(result.why, why)) return false;
        db_ = PreferenceDatabase::open(file_, values_, result);
    }
    if (!db_) {
        why = result.why;
        return false;
    }
    Log::info(kLog, "opened " + file_.string() + " (" + std::to_string(values_.size()) +
                        (values_.size() == 1 ? " key)" : " keys)"));
    // A save can be cut off between its commit and its backup; refreshing here keeps the backup
    // at most one save behind the file.
    refreshBackup();
    return true;
}

bool PreferenceStore::createFresh(std::string& why) {
    // Journal files beside a missing database belong to no database any more, and SQLite would
    // replay a stale log into the new file.
    if (!prefs_detail::removeJournals(file_, why)) return false;
    fs::path temp = prefs_detail::sidecar(file_, ".new-tmp");
    if (!prefs_detail::removeWithJournals(temp, why)) return false;
    // Built beside the file and renamed into place, so a crash never leaves an empty or
    // half-made file under the real name (which the next start would take for damage).
    if (PreferenceDatabase::createEmpty(temp, why) &&
        prefs_detail::replaceWith(temp, file_, prefs_detail::FolderSync::Flush, why))
        return true;
    std::string ignored;
    prefs_detail::removeWithJournals(temp, ignored);
    return false;
}

bool PreferenceStore::restoreMissing(std::string& why) {
    // A backup without its file means the file was lost after a save, most likely to a crash in
    // the middle of a recovery (between moving the damaged file aside and putting the backup in
    // its place). Starting empty would overwrite that backup at the end of this open.
    fs::path backup = backupFile();
    std::error_code ec;
    if (fs::exists(backup, ec)) {
        std::string backupWhy;
        if (prefs_detail::removeJournals(file_, backupWhy) && restoreBackup(backup, file_, backupWhy)) {
            Log::warning(kLog, file_.string() + " is missing; restored the last good backup");
            return true;
        }
        Log::warning(kLog, file_.string() + " is missing and the backup is unusable (" + backupWhy +
                               "); starting from defaults");
    }
    return createFresh(why);
}

bool PreferenceStore::recoverDamaged(const std::string& damage, std::string& why) {
    std::string moveWhy;
    std::optional<fs::path> aside = prefs_detail::moveAside(file_, moveWhy);
    if (!aside) {
        why = "it is damaged (" + damage + ") and cannot be moved aside: " + moveWhy;
        return false;
    }

    fs::path backup = backupFile();
    std::error_code ec;
    bool restored = false;
    std::string outcome;
    if (fs::exists(backup, ec)) {
        std::string backupWhy;
        restored = restoreBackup(backup, file_, backupWhy);
        outcome = restored ? "restored the last good backup"
                           : "the backup is unusable too (" + backupWhy + "), starting from defaults";
    } else {
        outcome = "no backup, starting from defaults";
    }
    bool replaced = restored || createFresh(why);
    Log::warning(kLog, file_.string() + " is damaged (" + damage + "); moved it aside to " + aside->string() + ", " +
                           outcome);
    return replaced;
}

void PreferenceStore::refreshBackup() {
    std::string why;
    if (!db_->writeBackup(backupFile(), why))
        Log::warning(kLog, "cannot back up " + file_.string() + " (" + why + "); the previous backup stays");
}

fs::path PreferenceStore::backupFile() const {
    return file_.empty() ? fs::path() : prefs_detail::sidecar(file_, ".backup");
}

int PreferenceStore::getInt(std::string_view key, int defaultValue) const { return read<int>(values_, key, defaultValue); }

float PreferenceStore::getFloat(std::string_view key, float defaultValue) const {
    return read<float>(values_, key, defaultValue);
}

std::string PreferenceStore::getString(std::string_view key, std::string_view defaultValue) const {
    return read<std::string>(values_, key, defaultValue);
}

bool PreferenceStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void PreferenceStore::set(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it != values_.end()) it->second = std::move(value);
    else values_.emplace(std::string(key), std::move(value));
    if (dirty_.find(key) == dirty_.end()) dirty_.emplace(key);
}

void PreferenceStore::setInt(std::string_view key, int value) { set(key, Value(std::in_place_index<0>, value)); }
void PreferenceStore::setFloat(std::string_view key, float value) { set(key, Value(std::in_place_index<1>, value)); }
void PreferenceStore::setString(std::string_view key, std::string_view value) {
    set(key, Value(std::in_place_index<2>, value));
}

void PreferenceStore::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
    // Marked even when absent here: the file may hold a row that did not load (a value that did
    // not match its type), and a delete should remove that too.
    if (dirty_.find(key) == dirty_.end()) dirty_.emplace(key);
}

bool PreferenceStore::save() {
    if (dirty_.empty()) return true;
    if (!db_) {
        if (!wantsFile_) {
            dirty_.clear();
            return true;
        }
        if (!reportedMemoryOnly_)
            Log::warning(kLog, "not saved: " + file_.string() + " could not be opened, preferences are in memory only");
        reportedMemoryOnly_ = true;
        return false;
    }

    std::vector<Change> changes;
    changes.reserve(dirty_.size());
    for (const std::string& key : dirty_) {
        auto it = values_.find(key);
        changes.push_back({key, it == values_.end() ? nullptr : &it->second});
    }
    std::string why;
    if (!db_->write(changes, why)) {
        Log::error(kLog, "saving " + std::to_string(changes.size()) + " changes to " + file_.string() + " failed (" +
                             why + "); they stay pending");
        return false;
    }
    dirty_.clear();
    refreshBackup();
    return true;
}

std::vector<PreferenceStore::Entry> PreferenceStore::entries() const {
    std::vector<Entry> result;
    result.reserve(values_.size());
    for (const auto& [key, value] : values_) {
        Entry& entry = result.emplace_back();
        entry.key = key;
        entry.type = static_cast<Type>(value.index());
        if (const int* i = std::get_if<int>(&value)) entry.intValue = *i;
        else if (const float* f = std::get_if<float>(&value)) entry.floatValue = *f;
        else entry.stringValue = std::get<std::string>(value);
    }
    return result;
}

}  // namespace cs
