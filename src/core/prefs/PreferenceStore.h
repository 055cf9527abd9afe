#pragma once
// The game's key-value store of typed preferences, kept in one SQLite file in the player's data
// folder. Reads come from memory; writes collect in memory until save() commits them together.
// Not thread-safe: the game reads and writes preferences on its main thread.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace cs {

class PreferenceDisk;

namespace prefs_detail {
class PreferenceDatabase;
// The index follows PreferenceStore::Type: Int, Float, String.
using Value = std::variant<int, float, std::string>;
using ValueMap = std::map<std::string, Value, std::less<>>;
}  // namespace prefs_detail

class PreferenceStore {
public:
    enum class Type { Int, Float, String };
    struct Entry {
        std::string key;
        Type type = Type::Int;
        int intValue = 0;
        float floatValue = 0;
        std::string stringValue;
        bool saved = false;  // on disk as it reads; false for a write not saved yet (or a store without a file)
    };

    /// Opens or creates the store at `file`, creating its folders. A damaged file (or something
    /// else in its place) is moved aside and replaced by the last good backup, else by a fresh
    /// store holding whatever rows could still be read from it. A file that cannot be written
    /// (read-only storage, no permission) is read, or its backup is, and the store keeps its
    /// values in memory for this run. Never throws.
    static std::unique_ptr<PreferenceStore> open(const std::filesystem::path& file);
    /// The same on another disk than the device's own (tests run the store on simulated ones).
    static std::unique_ptr<PreferenceStore> open(const std::filesystem::path& file, PreferenceDisk& disk);
    /// A store with no file behind it: save() always succeeds and keeps nothing.
    static std::unique_ptr<PreferenceStore> openInMemory();

    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    /// A key stored with another type reads as the default, and says so once per key in the log.
    [[nodiscard]] int getInt(std::string_view key, int defaultValue = 0) const;
    [[nodiscard]] float getFloat(std::string_view key, float defaultValue = 0) const;
    [[nodiscard]] std::string getString(std::string_view key, std::string_view defaultValue = {}) const;
    [[nodiscard]] bool hasKey(std::string_view key) const;

    /// Takes effect for reads at once and on disk at the next save(); a write replaces the key's type.
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);
    void deleteKey(std::string_view key);

    // Records: named blocks of bytes kept beside the values (a recorded lap), in a table of their
    // own in the same file. save() commits them with the values in one transaction, so a record
    // and the values it belongs with reach the disk together. They are not values: entries(),
    // the backup salvage of single rows and --dump-prefs leave them out.
    /// Takes effect for reads at once and on disk at the next save().
    void setRecord(std::string_view key, std::string bytes);
    void deleteRecord(std::string_view key);
    /// nullptr when there is none.
    [[nodiscard]] const std::string* record(std::string_view key) const;
    /// Sorted.
    [[nodiscard]] std::vector<std::string> recordKeys() const;

    /// Commits every write since the last save in one transaction and refreshes the backup. On
    /// failure it logs, keeps the writes pending for the next attempt and returns false. Inside a
    /// transaction (below) it commits nothing and returns true: the transaction's end commits.
    bool save();
    /// Runs after every save that committed writes to the file (and refreshed the backup). The
    /// browser build copies the files to the browser's lasting storage here.
    std::function<void()> onCommitted;

    // Transactions: the keys of one deal (money paid and what it bought, a payout and its
    // experience) reach the file in one commit, so a kill or a power cut leaves the store as it
    // was before the deal or as it is after it, never in between. The code of a deal calls save()
    // after each of its writes as it always does; inside a transaction those saves wait, and the
    // transaction's end commits everything once (onCommitted runs once). Transactions nest: an
    // inner one joins the outer, and only the outermost end commits. Writes pending from before
    // the transaction began go with its commit. A deal opens and ends its transaction within one
    // call on the main thread, so a save between frames (the background save) never falls inside.
    /// Starts a transaction, or joins the one already open.
    void beginTransaction();
    /// Ends the transaction begun last; the outermost end saves (with save()'s result and logs:
    /// a failed commit keeps every write of the deal pending, together, for the next save).
    /// Returns true for an inner end.
    bool endTransaction();
    [[nodiscard]] bool inTransaction() const { return transactionDepth_ > 0; }

    /// Every key, saved and pending, sorted by key.
    [[nodiscard]] std::vector<Entry> entries() const;
    /// Empty for an in-memory store.
    [[nodiscard]] const std::filesystem::path& file() const { return file_; }
    /// The last good save, refreshed after every open and save; beside the file.
    [[nodiscard]] std::filesystem::path backupFile() const;
    /// False for openInMemory() and for a store that could not use its file.
    [[nodiscard]] bool isPersistent() const { return db_ != nullptr; }
    /// Writes made since the last successful save, records included.
    [[nodiscard]] int pendingWrites() const { return static_cast<int>(dirty_.size() + dirtyRecords_.size()); }
    /// The keys of those writes, sorted.
    [[nodiscard]] std::vector<std::string> pendingKeys() const { return {dirty_.begin(), dirty_.end()}; }

private:
    PreferenceStore();
    template <typename T, typename Default>
    T read(std::string_view key, Default defaultValue) const;
    void set(std::string_view key, prefs_detail::Value value);
    bool attachFile(std::string& why);
    bool openDatabase(std::string& why);
    bool createFresh(const prefs_detail::ValueMap& values, std::string& why);
    bool restoreMissing(std::string& why);
    bool recoverDamaged(const std::string& damage, std::string& why);
    void readWithoutSaving(const std::string& why);
    void refreshBackup();

    PreferenceDisk* disk_ = nullptr;
    std::filesystem::path file_;
    std::unique_ptr<prefs_detail::PreferenceDatabase> db_;
    prefs_detail::ValueMap values_;           // saved values with the pending writes applied
    std::set<std::string, std::less<>> dirty_;  // keys written or deleted since the last save
    std::map<std::string, std::string, std::less<>> records_;
    std::set<std::string, std::less<>> dirtyRecords_;  // records written or deleted since the last save
    bool wantsFile_ = false;                  // opened on a file: a save that cannot reach it fails
    bool reportedMemoryOnly_ = false;
    mutable std::set<std::string, std::less<>> reportedTypes_;  // keys read with another type, logged once
    int transactionDepth_ = 0;                // open transactions; saves wait while it is above 0
};

/// A transaction for as long as it lives: begun on construction, ended by commit() or else by
/// the end of its scope.
///     PreferenceTransaction deal(Prefs::store());
///     money -= price; saveMoney();   // waits
///     car->setOwned(true);           // waits too
///     deal.commit();                 // both keys in one commit
class PreferenceTransaction {
public:
    explicit PreferenceTransaction(PreferenceStore& store);
    ~PreferenceTransaction();
    PreferenceTransaction(const PreferenceTransaction&) = delete;
    PreferenceTransaction& operator=(const PreferenceTransaction&) = delete;
    /// Ends the transaction now; what endTransaction() returns. Later calls return true and do nothing.
    bool commit();

private:
    PreferenceStore* store_;
};

/// The game-wide store that game code reads and writes. The app installs the store it opened; with
/// none installed, calls go to a process-wide in-memory store so nothing crashes.
class Prefs {
public:
    /// Not owned: the app uninstalls it (nullptr) before destroying it.
    static void install(PreferenceStore* store);
    [[nodiscard]] static PreferenceStore& store();

    [[nodiscard]] static int getInt(std::string_view key, int defaultValue = 0) { return store().getInt(key, defaultValue); }
    [[nodiscard]] static float getFloat(std::string_view key, float defaultValue = 0) { return store().getFloat(key, defaultValue); }
    [[nodiscard]] static std::string getString(std::string_view key, std::string_view defaultValue = {}) { return store().getString(key, defaultValue); }
    [[nodiscard]] static bool hasKey(std::string_view key) { return store().hasKey(key); }
    static void setInt(std::string_view key, int value) { store().setInt(key, value); }
    static void setFloat(std::string_view key, float value) { store().setFloat(key, value); }
    static void setString(std::string_view key, std::string_view value) { store().setString(key, value); }
    static void deleteKey(std::string_view key) { store().deleteKey(key); }
    static bool save() { return store().save(); }
    /// A transaction on the installed store (see PreferenceTransaction).
    [[nodiscard]] static PreferenceTransaction transaction() { return PreferenceTransaction(store()); }
};

}  // namespace cs
