/*
 * Keeps typed preferences in memory and moves them to and from one database file. Opening first
 * brings a usable file to the expected path, restoring the backup, salvaging rows or creating an
 * empty store where needed, and then loads it; if that fails, the store runs on whatever could be
 * read and refuses to save. Reads and writes touch the maps, and each write also marks its key as
 * dirty. A save turns the marked keys into one list of changes, commits them, clears the marks,
 * refreshes the backup and then calls the callback, in that order.
 */
#include "core/prefs/PreferenceStore.h"

#include "core/foundation/Log.h"
#include "core/prefs/PreferenceDatabase.h"
#include "core/prefs/PreferenceDisk.h"
#include "core/prefs/PreferenceFiles.h"

#include <cstdio>
#include <exception>
#include <optional>

namespace cs {
namespace fs = std::filesystem;
using prefs_detail::Change;
using prefs_detail::CheckResult;
using prefs_detail::FileState;
using prefs_detail::PreferenceDatabase;
using prefs_detail::RecordChange;
using prefs_detail::UnusableRow;
using prefs_detail::Value;
using prefs_detail::ValueMap;
using Kind = PreferenceDisk::Kind;

namespace {

constexpr std::string_view kLog = "Prefs";
// Keys named in one log line about rows that were lost or ignored; the rest are counted.
constexpr size_t kKeysNamed = 10;

template <typename T>
constexpr const char* typeName() {
    // T must be exactly int or float to be named as such; read() passes std::string for the last
    // case.
    if constexpr (std::is_same_v<T, int>) return "an int";
    else if constexpr (std::is_same_v<T, float>) return "a float";
    else return "a string";
}

std::string describe(const Value& value) {
    if (const int* i = std::get_if<int>(&value)) return "an int (" + std::to_string(*i) + ")";
    if (const float* f = std::get_if<float>(&value)) {
        char text[32];
        // Nine significant digits are enough to tell any two floats apart, so 0.1f shows as
        // 0.100000001 and not as a rounded 0.1.
        std::snprintf(text, sizeof text, "%.9g", *f);
        return std::string("a float (") + text + ")";
    }
    return "a string (" + prefs_detail::quoted(std::get<std::string>(value)) + ")";
}

// One overload for each type that read() can return, so its warning can print any default; a
// std::string converts to the string_view overload.
std::string show(int value) { return std::to_string(value); }
std::string show(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}
std::string show(std::string_view value) { return prefs_detail::quoted(value); }

std::string listRows(const std::vector<UnusableRow>& rows) {
    std::string text;
    // With 12 rows the loop names the first ten and the line below adds "and 2 more"; with ten or
    // fewer nothing is added.
    for (size_t i = 0; i < rows.size() && i < kKeysNamed; ++i)
        text += (i ? ", " : "") + prefs_detail::quoted(rows[i].key) + " (" + rows[i].found + ")";
    if (rows.size() > kKeysNamed) text += " and " + std::to_string(rows.size() - kKeysNamed) + " more";
    return text;
}

// A failed query counts as "not that kind", so callers treat a path they cannot examine as
// unusable instead of handling an error.
bool isKind(PreferenceDisk& disk, const fs::path& path, Kind wanted) {
    Kind kind = Kind::Missing;
    std::string ignored;
    return disk.kind(path, kind, ignored) && kind == wanted;
}

// Checks a copy of the backup and renames that copy into the file's place.
bool restoreBackup(PreferenceDisk& disk, const fs::path& backup, const fs::path& file, std::string& why) {
    // Working on a copy leaves the backup untouched whatever happens here, and the file's name is
    // taken over only once the copy has passed its check.
    fs::path temp = prefs_detail::sidecar(file, ".new-tmp");
    if (!prefs_detail::removeWithJournals(disk, temp, why)) return false;
    if (!disk.copyFile(backup, temp, why)) return false;
    CheckResult result = PreferenceDatabase::check(disk, temp);
    std::string ignored;
    // Journals beside the temporary copy go before the rename, so none stay behind under a name
    // whose database has moved away. The && chain stops at the first failure, with its reason in
    // why.
    if (result.state == FileState::Good && prefs_detail::removeJournals(disk, temp, why) &&
        prefs_detail::replaceWith(disk, temp, file, prefs_detail::FolderSync::Flush, why))
        return true;
    // A failed check reports its reason through result; otherwise why already holds the reason of
    // the step that failed.
    if (result.state != FileState::Good) why = result.why;
    // The cleanup writes to ignored so that an error of its own cannot replace the reason for the
    // failure.
    prefs_detail::removeWithJournals(disk, temp, ignored);
    return false;
}

}  // namespace

// Defined here, where PreferenceDatabase is a complete type: the header only declares it, and the
// unique_ptr member needs the full type to destroy it.
PreferenceStore::PreferenceStore() = default;

// Closing does not save. Writes still pending are lost, so an owner who wants them kept must call
// save() first.
PreferenceStore::~PreferenceStore() {
    if (db_ && !dirty_.empty())
        Log::debug(kLog, "closing " + file_.string() + " drops " + std::to_string(dirty_.size()) + " unsaved writes");
}

std::unique_ptr<PreferenceStore> PreferenceStore::open(const fs::path& file) { return open(file, PreferenceDisk::real()); }

std::unique_ptr<PreferenceStore> PreferenceStore::open(const fs::path& file, PreferenceDisk& disk) {
    std::unique_ptr<PreferenceStore> store(new PreferenceStore());
    store->disk_ = &disk;
    store->file_ = file;
    // Set before anything can fail, because save() uses it to tell a store that lost its file
    // (returns false) from one that never had a file (returns true).
    store->wantsFile_ = true;
    std::string why;
    bool attached = false;
    try {
        attached = store->attachFile(why);
        if (!attached) store->readWithoutSaving(why);
    } catch (const std::exception& e) {
        // Only allocation can throw on this path; the game still starts, on its defaults.
        store->db_.reset();
        store->values_.clear();
        Log::error(kLog, "cannot use " + file.string() + " (" + e.what() +
                             "); the game goes on with default values and saves nothing this run");
    }
    return store;
}

std::unique_ptr<PreferenceStore> PreferenceStore::openInMemory() {
    return std::unique_ptr<PreferenceStore>(new PreferenceStore());
}

// Makes sure a database stands at file_, then opens it. A regular file goes straight to
// openDatabase(), which finds damage inside it; the other kinds are replaced first. A false return
// sends open() to readWithoutSaving().
bool PreferenceStore::attachFile(std::string& why) {
    PreferenceDisk& disk = *disk_;
    fs::path folder = file_.parent_path();
    // A bare file name has an empty parent path, and then there is no folder to create.
    if (!folder.empty() && !disk.createFolders(folder, why)) return false;
    Kind kind = Kind::Missing;
    if (!disk.kind(file_, kind, why)) return false;
    switch (kind) {
        case Kind::Missing:
            if (!restoreMissing(why)) return false;
            break;
        case Kind::Folder:
            if (!recoverDamaged("a folder stands in its place", why)) return false;
            break;
        case Kind::Other:
            if (!recoverDamaged("it is not a regular file", why)) return false;
            break;
        case Kind::File: break;
    }
    return openDatabase(why);
}

bool PreferenceStore::openDatabase(std::string& why) {
    CheckResult result;
    std::vector<UnusableRow> unusable;
    db_ = PreferenceDatabase::open(*disk_, file_, values_, unusable, result);
    // Only damage starts a recovery. With any other failure the file stays where it is, since
    // moving it aside would not help a file that merely cannot be opened for writing.
    if (!db_ && result.state == FileState::Damaged) {
        if (!recoverDamaged(result.why, why)) return false;
        // Loads what the recovery put in place. There is no second recovery: if this open fails
        // too, the function gives up instead of looping.
        db_ = PreferenceDatabase::open(*disk_, file_, values_, unusable, result);
    }
    if (!db_) {
        why = result.why;
        return false;
    }
    std::string recordsWhy;
    // Unreadable records do not fail the open, as the values are already loaded and usable.
    if (!db_->loadRecords(records_, recordsWhy))
        Log::warning(kLog, file_.string() + ": cannot read its records (" + recordsWhy + "); the game goes on without them");
    if (!unusable.empty())
        Log::warning(kLog, file_.string() + ": ignored " + std::to_string(unusable.size()) +
                               (unusable.size() == 1 ? " row" : " rows") + " that cannot be used: " + listRows(unusable));
    Log::info(kLog, "opened " + file_.string() + " (" + std::to_string(values_.size()) +
                        (values_.size() == 1 ? " key)" : " keys)"));
    // A save can be cut off between its commit and its backup; refreshing here keeps the backup
    // at most one save behind the file.
    refreshBackup();
    return true;
}

void PreferenceStore::readWithoutSaving(const std::string& why) {
    // Without a database, isPersistent() is false and save() refuses, so nothing read below can be
    // written back.
    db_.reset();
    values_.clear();
    // Whatever is wrong with the file, its values (or the backup's) are still worth playing with.
    ValueMap values;
    std::vector<UnusableRow> unusable;
    std::string source = "default values";
    const fs::path backup = backupFile();
    // Tries the file, then its backup, and accepts a source only when its state is Good. If
    // neither is, the map is emptied and reads fall back to the callers' defaults.
    if (isKind(*disk_, file_, Kind::File) &&
        PreferenceDatabase::readOnly(*disk_, file_, values, unusable).state == FileState::Good)
        source = "the values read from it";
    else if (isKind(*disk_, backup, Kind::File) &&
             PreferenceDatabase::readOnly(*disk_, backup, values, unusable).state == FileState::Good)
        source = "the values of its last backup";
    else
        values.clear();
    values_ = std::move(values);
    Log::error(kLog, "cannot use " + file_.string() + ": " + why + ". The game goes on with " + source +
                         " and saves nothing this run");
}

// Expects that nothing worth keeping stands at file_, as it is renamed over. restoreMissing()
// passes no values and recoverDamaged() passes the salvaged ones.
bool PreferenceStore::createFresh(const ValueMap& values, std::string& why) {
    PreferenceDisk& disk = *disk_;
    // Journal files beside a missing database belong to no database any more, and SQLite would
    // replay a stale log into the new file.
    if (!prefs_detail::removeJournals(disk, file_, why)) return false;
    fs::path temp = prefs_detail::sidecar(file_, ".new-tmp");
    if (!prefs_detail::removeWithJournals(disk, temp, why)) return false;
    // Built beside the file and renamed into place, so a crash never leaves an empty or
    // half-made file under the real name (which the next start would take for damage).
    if (PreferenceDatabase::create(disk, temp, values, why) &&
        prefs_detail::replaceWith(disk, temp, file_, prefs_detail::FolderSync::Flush, why))
        return true;
    std::string ignored;
    prefs_detail::removeWithJournals(disk, temp, ignored);
    return false;
}

bool PreferenceStore::restoreMissing(std::string& why) {
    // A backup without its file means the file was lost after a save, most likely to a crash in
    // the middle of a recovery (between moving the damaged file aside and putting the backup in
    // its place). Starting empty would overwrite that backup at the end of this open.
    fs::path backup = backupFile();
    Kind kind = Kind::Missing;
    std::string ignored;
    // Anything standing at the backup's path is tried, whatever its kind, so the log can say why
    // it was unusable. A failed query counts as no backup.
    if (disk_->kind(backup, kind, ignored) && kind != Kind::Missing) {
        std::string backupWhy;
        // restoreBackup() clears only the journals of its temporary copy, so those left beside the
        // missing file must go first.
        if (prefs_detail::removeJournals(*disk_, file_, backupWhy) && restoreBackup(*disk_, backup, file_, backupWhy)) {
            Log::warning(kLog, file_.string() + " is missing; restored the last good backup");
            return true;
        }
        Log::warning(kLog, file_.string() + " is missing and the backup is unusable (" + backupWhy +
                               "); starting from defaults");
    }
    return createFresh({}, why);
}

// Replaces whatever stands at file_ in a fixed order of preference: the backup, then the rows
// still readable in the damaged file, then an empty store. On success a new file is in place but
// values_ is not filled; openDatabase() does that afterwards.
bool PreferenceStore::recoverDamaged(const std::string& damage, std::string& why) {
    std::string moveWhy;
    // Moving comes first because it frees the name for the replacement and keeps the damaged file
    // for the salvage below. If it fails, nothing has been replaced and the recovery stops.
    std::optional<fs::path> aside = prefs_detail::moveAside(*disk_, file_, moveWhy);
    if (!aside) {
        why = "it is damaged (" + damage + ") and " + moveWhy;
        return false;
    }
    std::string movedAside = "moved it aside to " + aside->string();
    const std::vector<fs::path> pruned = prefs_detail::pruneDamagedCopies(*disk_, file_, *aside, prefs_detail::kDamagedCopiesKept);
    if (!pruned.empty()) movedAside += pruned.size() == 1 ? " and removed the older damaged copy " : " and removed the older damaged copies ";
    for (size_t i = 0; i < pruned.size(); ++i) movedAside += (i ? ", " : "") + pruned[i].filename().string();

    fs::path backup = backupFile();
    Kind backupKind = Kind::Missing;
    std::string ignored;
    std::string outcome;
    if (disk_->kind(backup, backupKind, ignored) && backupKind != Kind::Missing) {
        std::string backupWhy;
        if (restoreBackup(*disk_, backup, file_, backupWhy)) {
            Log::warning(kLog, file_.string() + " is damaged (" + damage + "); " + movedAside +
                                   ", restored the last good backup");
            return true;
        }
        outcome = "the backup is unusable too (" + backupWhy + "), ";
    } else {
        outcome = "no backup, ";
    }

    // No good backup: keep what can still be read of the damaged file.
    prefs_detail::Salvage salvage;
    // A folder or special file moved aside has no rows to read, so salvage stays empty and the
    // store starts from defaults.
    if (isKind(*disk_, *aside, Kind::File)) salvage = PreferenceDatabase::salvage(*disk_, *aside);
    if (salvage.values.empty()) {
        outcome += "nothing could be read from it, starting from defaults";
    } else {
        outcome += "kept the " + std::to_string(salvage.values.size()) +
                   (salvage.values.size() == 1 ? " value" : " values") + " that could still be read in a fresh store";
        // Unusable rows are listed by key, while unreadable ones can only be mentioned. With one
        // value kept and only unreadable rows lost, the text ends "kept the 1 value that could
        // still be read in a fresh store; lost the rows on the damaged pages".
        if (!salvage.unusable.empty() || salvage.unreadableRows) {
            outcome += "; lost ";
            if (!salvage.unusable.empty()) outcome += listRows(salvage.unusable);
            if (salvage.unreadableRows)
                outcome += salvage.unusable.empty() ? "the rows on the damaged pages" : ", and the rows on the damaged pages";
        }
    }
    Log::warning(kLog, file_.string() + " is damaged (" + damage + "); " + movedAside + ", " + outcome);
    return createFresh(salvage.values, why);
}

// Needs an open db_; both callers have checked it. A failure is only logged, because the data is
// already in the main file and a save that committed must still report success.
void PreferenceStore::refreshBackup() {
    std::string why;
    if (!db_->writeBackup(backupFile(), why))
        Log::warning(kLog, "cannot back up " + file_.string() + " (" + why + "); the previous backup stays");
}

fs::path PreferenceStore::backupFile() const {
    return file_.empty() ? fs::path() : prefs_detail::sidecar(file_, ".backup");
}

// T is the stored type and Default the type the caller passes, so getString() builds a std::string
// from its string_view default only when the default is returned.
template <typename T, typename Default>
T PreferenceStore::read(std::string_view key, Default defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return T(defaultValue);
    // The type must match exactly, with no conversion between numbers: a key stored as int 3 and
    // read with getFloat() gives the default, not 3.0.
    if (const T* value = std::get_if<T>(&it->second)) return *value;
    // A value of the wrong type is a fault somewhere (an old version, a hand-edited file, a typo
    // in a key): worth one line, not one per frame.
    if (reportedTypes_.emplace(key).second)
        Log::warning(kLog, prefs_detail::quoted(key) + " is stored as " + describe(it->second) + " but read as " + typeName<T>() +
                               ": the game uses the default " + show(T(defaultValue)));
    return T(defaultValue);
}

int PreferenceStore::getInt(std::string_view key, int defaultValue) const { return read<int>(key, defaultValue); }

float PreferenceStore::getFloat(std::string_view key, float defaultValue) const { return read<float>(key, defaultValue); }

std::string PreferenceStore::getString(std::string_view key, std::string_view defaultValue) const {
    return read<std::string>(key, defaultValue);
}

bool PreferenceStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void PreferenceStore::set(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it != values_.end()) it->second = std::move(value);
    else values_.emplace(std::string(key), std::move(value));
    // A key is marked once however often it is written, so ten writes before a save become one
    // change holding the last value. Looking first avoids building a string for a key already
    // marked.
    if (dirty_.find(key) == dirty_.end()) dirty_.emplace(key);
}

// The index picks the variant's alternative outright, so the stored type follows the setter
// called. It must match the order in Value and Type.
void PreferenceStore::setInt(std::string_view key, int value) { set(key, Value(std::in_place_index<0>, value)); }
void PreferenceStore::setFloat(std::string_view key, float value) { set(key, Value(std::in_place_index<1>, value)); }
void PreferenceStore::setString(std::string_view key, std::string_view value) {
    set(key, Value(std::in_place_index<2>, value));
}

// A key that is marked dirty but absent from values_ is how save() recognises a deletion.
void PreferenceStore::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
    // Marked even when absent here: the file may hold a row that did not load (a value that did
    // not match its type), and a delete should remove that too.
    if (dirty_.find(key) == dirty_.end()) dirty_.emplace(key);
}

bool PreferenceStore::save() {
    // Inside a transaction true means "deferred", not "on disk": the marks stay, and
    // pendingWrites() still counts them.
    if (transactionDepth_ > 0 || (dirty_.empty() && dirtyRecords_.empty())) return true;
    if (!db_) {
        if (!wantsFile_) {
            // With no file there is nothing to wait for, so the marks are dropped; otherwise they
            // would pile up for the whole run.
            dirty_.clear();
            dirtyRecords_.clear();
            return true;
        }
        // Logged on the first refused save only, but each such save returns false and keeps its
        // marks.
        if (!reportedMemoryOnly_)
            Log::warning(kLog, "not saved: " + file_.string() + " could not be opened, preferences are in memory only");
        reportedMemoryOnly_ = true;
        return false;
    }

    // A null value stands for a deletion: with "a" set and "b" deleted, the list is "a" with a
    // pointer to its value and "b" with nullptr. The pointers lead into values_ and records_, so
    // neither map may change before write() returns.
    std::vector<Change> changes;
    changes.reserve(dirty_.size());
    for (const std::string& key : dirty_) {
        auto it = values_.find(key);
        changes.push_back({key, it == values_.end() ? nullptr : &it->second});
    }
    std::vector<RecordChange> recordChanges;
    recordChanges.reserve(dirtyRecords_.size());
    for (const std::string& key : dirtyRecords_) {
        auto it = records_.find(key);
        recordChanges.push_back({key, it == records_.end() ? nullptr : &it->second});
    }
    std::string why;
    if (!db_->write(changes, recordChanges, why)) {
        const size_t waiting = changes.size() + recordChanges.size();
        Log::error(kLog, "cannot save to " + file_.string() + ": " + why + ". The game goes on; the " +
                             std::to_string(waiting) + (waiting == 1 ? " change waits" : " changes wait") +
                             " for the next save");
        return false;
    }
    // Cleared only after the commit. After a failed write the marks remain, and the next save
    // sends the same keys with whatever values they hold by then.
    dirty_.clear();
    dirtyRecords_.clear();
    refreshBackup();
    // Runs last, so the callback finds the file and its backup up to date. The marks are already
    // clear, so a save() from inside it returns at once unless it has written something new.
    if (onCommitted) onCommitted();
    return true;
}

void PreferenceStore::setRecord(std::string_view key, std::string bytes) {
    auto it = records_.find(key);
    if (it != records_.end()) it->second = std::move(bytes);
    else records_.emplace(std::string(key), std::move(bytes));
    if (dirtyRecords_.find(key) == dirtyRecords_.end()) dirtyRecords_.emplace(key);
}

// Marks the key even when no record is loaded, so a row that could not be read at opening is still
// deleted from the file.
void PreferenceStore::deleteRecord(std::string_view key) {
    auto it = records_.find(key);
    if (it != records_.end()) records_.erase(it);
    if (dirtyRecords_.find(key) == dirtyRecords_.end()) dirtyRecords_.emplace(key);
}

// The pointer leads into the map. Changes to other records leave it valid, setRecord() on the same
// key changes the string behind it, and deleteRecord() on that key leaves it dangling.
const std::string* PreferenceStore::record(std::string_view key) const {
    auto it = records_.find(key);
    return it == records_.end() ? nullptr : &it->second;
}

std::vector<std::string> PreferenceStore::recordKeys() const {
    std::vector<std::string> keys;
    keys.reserve(records_.size());
    // The map iterates in key order, which gives the sorted result without a separate sort.
    for (const auto& [key, bytes] : records_) keys.push_back(key);
    return keys;
}

// Walks values_, so a key deleted but not yet saved does not appear, although its row may still be
// in the file.
std::vector<PreferenceStore::Entry> PreferenceStore::entries() const {
    std::vector<Entry> result;
    result.reserve(values_.size());
    for (const auto& [key, value] : values_) {
        Entry& entry = result.emplace_back();
        entry.key = key;
        // The cast holds only while Type lists its names in the order of the variant's
        // alternatives.
        entry.type = static_cast<Type>(value.index());
        entry.saved = wantsFile_ && dirty_.find(key) == dirty_.end();
        // Just the field that matches the type is filled; the other two keep their defaults, so
        // callers must look at type first.
        if (const int* i = std::get_if<int>(&value)) entry.intValue = *i;
        else if (const float* f = std::get_if<float>(&value)) entry.floatValue = *f;
        else entry.stringValue = std::get<std::string>(value);
    }
    return result;
}

}  // namespace cs
