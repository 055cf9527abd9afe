/*
 * Damages a saved preference file in different ways, reopens it through the real store, and checks
 * what comes back. Most tests follow the same path: save known values and close the store, change
 * the files on disk behind its back, then open again under a log capture. Reopening must give a
 * persistent store whose values come from the backup, from rows that can still be read, or from
 * defaults. The checks also cover the warnings logged, the copies moved aside under a "damaged-"
 * name, and often whether the replacement store can save. A store has to be closed before its file
 * is touched, which is why so many are scoped or reset first.
 */
#include "core/prefs/PreferenceStore.h"

#include "PrefsTestSupport.h"
#include "core/foundation/Log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <random>
#include <set>

namespace cs {
namespace {
namespace fs = std::filesystem;
using test::TempDir;

// The fixed seed makes the bytes the same on every run, so a failing case can be repeated.
std::string randomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xff);
    return bytes;
}

// Reads the whole file, changes it in memory and writes it back. The length stays the same as long
// as the range lies inside the file: 8192 bytes at offset 4096 change bytes 4096 to 12287. An
// offset past the end makes replace throw.
void overwrite(const fs::path& file, size_t offset, std::string_view bytes) {
    std::string content = test::readFile(file);
    content.replace(offset, bytes.size(), bytes);
    test::writeFile(file, content);
}

// Fields of the database header, big-endian.
constexpr size_t kPageSizeOffset = 16;
// Holds the number of the first trunk page of SQLite's list of free pages, or 0 when no page is
// free.
constexpr size_t kFreelistTrunkOffset = 32;

// Builds a four-byte number from the highest byte down: 00 00 00 05 gives 5. The cast to unsigned
// char keeps bytes of 0x80 and above from turning negative and spoiling the higher bits. Only the
// first 100 bytes are kept, so the offset may be at most 96.
size_t pageNumberAt(const fs::path& file, size_t offset) {
    std::string header = test::readFile(file).substr(0, 100);
    size_t value = 0;
    for (size_t n = 0; n < 4; ++n) value = value << 8 | static_cast<unsigned char>(header[offset + n]);
    return value;
}

// The size is a two-byte field, high byte first: 0x10 0x00 gives 16 * 256 + 0 = 4096.
size_t pageSize(const fs::path& file) {
    std::string header = test::readFile(file).substr(0, 100);
    return static_cast<unsigned char>(header[kPageSizeOffset]) << 8 | static_cast<unsigned char>(header[kPageSizeOffset + 1]);
}

// A profile big enough to span several database pages, so damage can land inside the data.
void writeProfile(const fs::path& file) {
    // Leaves 202 rows: coins, car and 200 garage keys. The tests count on that number, and on each
    // garage value being 100 copies of a letter picked by its index, so that garage/27 holds 'b'
    // (27 % 26 = 1).
    auto store = PreferenceStore::open(file);
    store->setInt("coins", 1200);
    store->setString("car", "Coupe");
    for (int n = 0; n < 200; ++n) store->setString("garage/" + std::to_string(n), std::string(100, 'a' + n % 26));
    ASSERT_TRUE(store->save());
}

// Where the values must come from after the reopen; the test picks its checks by this.
enum class Outcome {
    BackupRestored,
    RowsKept,  // the rows on the pages that are left, read from them
    Defaults,
};

// One row of the damage table. The test deletes the backup first when keepBackup is false, and
// only then calls apply, with both paths and with no store open. A plain function pointer is
// enough because the lambdas capture nothing.
struct Damage {
    const char* name;
    bool keepBackup;
    Outcome outcome;
    void (*apply)(const fs::path& file, const fs::path& backup);
};

// Rows without a backup show what can be got from the damaged file alone: a file cut in half still
// gives some rows, while an empty or foreign one gives none. Rows with a good backup expect all of
// the profile back, even where the damaged file could still be read in part.
const Damage kDamages[] = {
    {"zero-length file", false, Outcome::Defaults, [](const fs::path& file, const fs::path&) { fs::resize_file(file, 0); }},
    {"truncated database", false, Outcome::RowsKept,
     [](const fs::path& file, const fs::path&) { fs::resize_file(file, fs::file_size(file) / 2); }},
    {"random bytes", false, Outcome::Defaults, [](const fs::path& file, const fs::path&) { test::writeFile(file, randomBytes(16384, 1)); }},
    {"not a database", false, Outcome::Defaults,
     [](const fs::path& file, const fs::path&) { test::writeFile(file, "[audio]\nvolume=0.8\n"); }},
    {"damaged pages, good backup", true, Outcome::BackupRestored,
     [](const fs::path& file, const fs::path&) { overwrite(file, 4096, randomBytes(8192, 2)); }},
    {"damaged list of free pages, values still readable", true, Outcome::BackupRestored,
     [](const fs::path& file, const fs::path&) {
         // Deleting most keys frees pages; garbling the free list leaves every value readable, so
         // only the integrity check notices (later writes would reuse "free" pages holding data).
         ASSERT_TRUE(test::commitDirectly(file, "DELETE FROM prefs WHERE key >= 'garage/1'", test::WalOnClose::Fold));
         // The delete above compares keys as text, so only coins, car and garage/0 stay in the
         // file. Getting 202 entries back therefore shows that they came from the backup.
         size_t trunk = pageNumberAt(file, kFreelistTrunkOffset);
         ASSERT_GT(trunk, 0u) << "no free pages";
         // SQLite numbers pages from 1, hence the minus one: trunk page 5 with 4096-byte pages
         // starts at byte 16384. A trunk of 0 would wrap around here, which the assertion before
         // it rules out.
         overwrite(file, (trunk - 1) * pageSize(file), randomBytes(64, 4));
     }},
    {"damaged file with a log of later saves, good backup", true, Outcome::BackupRestored,
     [](const fs::path& file, const fs::path&) {
         // Later saves that only reached the log: SQLite would lay them over whatever file sits
         // under this name next, so they must leave together with the damaged file.
         ASSERT_TRUE(test::commitDirectly(file, "UPDATE prefs SET value = 9999 WHERE key = 'coins'", test::WalOnClose::Keep));
         // Without a log on disk this case would test nothing more than a damaged file. The value
         // 9999 is the marker: the test expects 1200, so a log laid over the restored backup would
         // show up.
         ASSERT_TRUE(fs::exists(fs::path(file) += "-wal"));
         overwrite(file, 0, "not SQLite at all");
     }},
    {"damaged file, damaged backup", true, Outcome::RowsKept,
     [](const fs::path& file, const fs::path& backup) {
         // Cut in the same way as the case without a backup, but here a backup exists and is
         // useless, so recovery has to go on to the rows left in the file.
         fs::resize_file(file, fs::file_size(file) / 2);
         test::writeFile(backup, randomBytes(4096, 3));
     }},
};

// Runs each row of the table in a folder of its own, so copies and logs from one case cannot be
// counted in the next.
TEST(PreferenceStore, DamagedFileIsMovedAsideAndReplaced) {
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        TempDir dir;
        fs::path file = dir / "prefs.db";
        writeProfile(file);
        // Opened only to ask where the backup is, then closed before the damage is done.
        auto store0 = PreferenceStore::open(file);
        fs::path backup = store0->backupFile();
        store0.reset();
        ASSERT_TRUE(fs::exists(backup));
        if (!damage.keepBackup) fs::remove(backup);
        damage.apply(file, backup);
        // The bytes are taken before the reopen, because that moves the file and puts another
        // under its name. The log is optional since only some kinds of damage leave one.
        const std::string damagedBytes = test::readFile(file);
        const fs::path log = fs::path(file) += "-wal";
        const std::optional<std::string> damagedLog =
            fs::exists(log) ? std::optional(test::readFile(log)) : std::nullopt;

        LogCapture cap;
        auto store = PreferenceStore::open(file);
        ASSERT_TRUE(store->isPersistent());
        EXPECT_EQ(cap.count("", LogLevel::Warning), 1) << "one line, at warning level, and no error";
        // The single warning has to name the file by its full path.
        EXPECT_EQ(cap.count(file.string(), LogLevel::Warning), 1);

        std::vector<std::string> aside = test::filesStartingWith(dir.path(), "prefs.db.damaged-");
        ASSERT_FALSE(aside.empty());
        // Compared inside EXPECT_TRUE so that a failure does not print kilobytes of binary data,
        // as EXPECT_EQ would.
        EXPECT_TRUE(test::readFile(dir / aside.front()) == damagedBytes) << "the damaged file is kept as it was";
        if (damagedLog) {
            EXPECT_TRUE(test::readFile(dir / (aside.front() + "-wal")) == *damagedLog) << "and its log with it";
        }

        if (damage.outcome == Outcome::BackupRestored) {
            EXPECT_EQ(store->getInt("coins"), 1200);
            EXPECT_EQ(store->getString("car"), "Coupe");
            EXPECT_EQ(store->entries().size(), 202u);
        } else if (damage.outcome == Outcome::RowsKept) {
            // Which rows survive depends on the pages that were lost, so the test fixes no exact
            // number: some but not all, and each one kept must hold its original value. For
            // garage/27, substr(7) drops "garage/" and leaves 27, which gives the letter 'b'
            // again.
            const std::vector<PreferenceStore::Entry> kept = store->entries();
            EXPECT_GT(kept.size(), 0u);
            EXPECT_LT(kept.size(), 202u);
            for (const PreferenceStore::Entry& entry : kept) {
                SCOPED_TRACE(entry.key);
                if (entry.key == "coins") EXPECT_EQ(entry.intValue, 1200);
                else if (entry.key == "car") EXPECT_EQ(entry.stringValue, "Coupe");
                else EXPECT_EQ(entry.stringValue, std::string(100, 'a' + std::stoi(entry.key.substr(7)) % 26));
            }
        } else {
            EXPECT_TRUE(store->entries().empty());
        }

        // The replacement is a working store, and its fresh backup is sound.
        store->setInt("afterRecovery", 1);
        // Saving and then reading the backup directly shows that the backup follows the
        // replacement and is not left over from before the damage.
        ASSERT_TRUE(store->save());
        EXPECT_EQ(test::lookAt(store->backupFile(), dir / "look", "afterRecovery").counter, 1);
        store.reset();
        cap.clear();
        store = PreferenceStore::open(file);
        EXPECT_EQ(cap.count("", LogLevel::Warning), 0);
        EXPECT_EQ(store->getInt("afterRecovery"), 1);
        // Rows read from a damaged file may or may not include coins, so that outcome is left out.
        // The others are certain: 1200 from the backup, or the default -1.
        if (damage.outcome != Outcome::RowsKept) {
            EXPECT_EQ(store->getInt("coins", -1), damage.outcome == Outcome::BackupRestored ? 1200 : -1);
        }
    }
}

// Both cases delete the database but leave its log, which holds coins = 9999. With a backup the
// store must return 1200 and warn once; without one it must start empty and log no warning, as on
// a first run. 9999 is wrong in either case.
TEST(PreferenceStore, LostFileIsRestoredFromItsBackupAndNeverFromAStaleLog) {
    // As after a crash in the middle of a recovery, between moving the damaged file aside and
    // putting the backup in its place. The log of later saves is left behind: laid over the
    // replacement, it would bring back values of a file that is gone (or corrupt the new one).
    struct Case {
        const char* name;
        bool keepBackup;
    } const cases[] = {{"backup left", true}, {"only the log left", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::path file = dir / "prefs.db";
        writeProfile(file);
        ASSERT_TRUE(test::commitDirectly(file, "UPDATE prefs SET value = 9999 WHERE key = 'coins'", test::WalOnClose::Keep));
        ASSERT_TRUE(fs::remove(file));
        if (!c.keepBackup) {
            ASSERT_TRUE(fs::remove(fs::path(file) += ".backup"));
        }

        LogCapture cap;
        auto store = PreferenceStore::open(file);
        ASSERT_TRUE(store->isPersistent());
        EXPECT_EQ(cap.count("", LogLevel::Warning), c.keepBackup ? 1 : 0);
        EXPECT_EQ(cap.count(file.string(), LogLevel::Warning), c.keepBackup ? 1 : 0);
        EXPECT_EQ(store->getInt("coins", -1), c.keepBackup ? 1200 : -1);
        EXPECT_EQ(store->entries().size(), c.keepBackup ? 202u : 0u);
        // Closed first, so that the direct look sees the file as the store leaves it.
        store.reset();
        EXPECT_EQ(test::lookAt(file, dir / "look", "coins").integrity, "ok");
    }
}

// A page that continues a long value on another page: its first four bytes number the next one.
size_t firstOverflowPageHolding(const std::string& bytes, size_t pageSize, char fill) {
    // Pages are counted from 0 here, unlike SQLite's own numbers. The search starts at 1 because
    // the first page carries the database header, which also leaves 0 free to mean "not found". A
    // partial page at the end is not looked at.
    for (size_t page = 1; (page + 1) * pageSize <= bytes.size(); ++page) {
        const std::string_view body(bytes.data() + page * pageSize + 4, 64);
        const std::string_view next(bytes.data() + page * pageSize, 4);
        // Four zero bytes mark the last page of a chain, which has no next number to damage, so
        // that page is passed over. The explicit length 4 is needed because a string_view built
        // from the bare literal would stop at its first zero and be empty.
        if (body.find_first_not_of(fill) == std::string_view::npos && next != std::string_view("\0\0\0\0", 4)) return page;
    }
    return 0;
}

// Breaks one value out of seven and expects the other six back, first from the recovery itself and
// then from a second open.
TEST(PreferenceStore, DamagedStoreWithoutBackupKeepsEveryRowThatStillReads) {
    TempDir dir;
    fs::path file = dir / "prefs.db";
    {
        auto store = PreferenceStore::open(file);
        store->setInt("Coins", 40);
        store->setInt("Money", 12500);
        store->setInt("XP", 930);
        store->setInt("CurrentLevel", 4);
        store->setFloat("Track1_BestLap", 71.25f);
        store->setString("LastRewardTime", "2024-06-01");
        // Long enough to continue over two more pages, so one byte can cut its chain.
        store->setString("Notes", std::string(9000, 'n'));
        ASSERT_TRUE(store->save());
    }
    // With the backup in place the store would restore everything, and reading row by row would
    // never be tried.
    fs::remove(fs::path(file) += ".backup");
    std::string bytes = test::readFile(file);
    const size_t page = firstOverflowPageHolding(bytes, pageSize(file), 'n');
    ASSERT_GT(page, 0u);
    // This is the highest byte of the big-endian number, so the link becomes at least 0x7f000000,
    // over two billion. The page index counts from 0, so it needs no minus one here.
    bytes[page * pageSize(file)] = '\x7f';  // the next page's number now lies far past the end
    test::writeFile(file, bytes);

    LogCapture cap;
    auto store = PreferenceStore::open(file);
    ASSERT_TRUE(store->isPersistent());
    ASSERT_EQ(cap.count("", LogLevel::Warning), 1);
    std::string line;
    for (const LogLine& l : cap.lines()) line += l.message + "\n";
    EXPECT_TRUE(cap.contains("kept the 6 values that could still be read", LogLevel::Warning)) << line;
    EXPECT_TRUE(cap.contains("lost \"Notes\" (cannot be read)", LogLevel::Warning)) << line;
    auto check = [](const PreferenceStore& s) {
        EXPECT_EQ(s.getInt("Coins"), 40);
        EXPECT_EQ(s.getInt("Money"), 12500);
        EXPECT_EQ(s.getInt("XP"), 930);
        EXPECT_EQ(s.getInt("CurrentLevel"), 4);
        // 71.25 has an exact binary form, so comparing for equality is sound.
        EXPECT_EQ(s.getFloat("Track1_BestLap"), 71.25f);
        EXPECT_EQ(s.getString("LastRewardTime"), "2024-06-01");
        // A value that is cut short must be absent, not returned in part.
        EXPECT_FALSE(s.hasKey("Notes"));
        EXPECT_EQ(s.entries().size(), 6u);
    };
    check(*store);
    store.reset();
    SCOPED_TRACE("reopened: the rows were saved into the fresh store");
    cap.clear();
    store = PreferenceStore::open(file);
    // A second warning here would mean that the recovery had not been finished on disk and was
    // being repeated at each start.
    EXPECT_EQ(cap.count("", LogLevel::Warning), 0);
    check(*store);
    EXPECT_TRUE(fs::exists(dir / test::filesStartingWith(dir.path(), "prefs.db.damaged-").front()));
}

// A folder under the file's name cannot be opened as a database, yet it may hold someone's data.
// The note inside it shows whether the folder was moved whole or emptied on the way.
TEST(PreferenceStore, SomethingElseInPlaceOfTheFileIsMovedAsideAndTheBackupRestored) {
    TempDir dir;
    fs::path file = dir / "prefs.db";
    writeProfile(file);
    fs::remove(file);
    fs::create_directories(file);
    test::writeFile(file / "note.txt", "someone's folder");

    LogCapture cap;
    auto store = PreferenceStore::open(file);
    ASSERT_TRUE(store->isPersistent());
    EXPECT_EQ(store->getInt("coins"), 1200);
    EXPECT_EQ(store->entries().size(), 202u);
    EXPECT_EQ(cap.count("a folder stands in its place", LogLevel::Warning), 1);
    EXPECT_EQ(cap.count("", LogLevel::Error), 0);
    std::vector<std::string> aside = test::filesStartingWith(dir.path(), "prefs.db.damaged-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(test::readFile(dir / aside.front() / "note.txt"), "someone's folder") << "moved, not removed";
    store->setInt("coins", 5);
    EXPECT_TRUE(store->save());
}

// Covers two kinds of mismatch: rows whose stored type and value do not fit, reported together in
// one warning at open, and sound rows read as another type, reported at the read.
TEST(PreferenceStore, UnusableRowsAndReadsOfAnotherTypeNameTheKeyOnce) {
    TempDir dir;
    fs::path file = dir / "prefs.db";
    {
        auto store = PreferenceStore::open(file);
        store->setFloat("Money", 2.5f);
        store->setInt("XP", 10);
        ASSERT_TRUE(store->save());
    }
    // Rows as an older version or a hand edit could leave them.
    ASSERT_TRUE(test::commitDirectly(file,
                                     "INSERT INTO prefs VALUES ('Coins', 'int', 'abc'), ('Quality', 'bool', 1), "
                                     "('Sound', 'int', 3.5)",
                                     test::WalOnClose::Fold));

    LogCapture cap;
    auto store = PreferenceStore::open(file);
    ASSERT_EQ(cap.count("ignored 3 rows", LogLevel::Warning), 1);
    EXPECT_TRUE(cap.contains("\"Coins\" (stored as an int but holds text \"abc\")", LogLevel::Warning));
    EXPECT_TRUE(cap.contains("\"Quality\" (of unknown type \"bool\")", LogLevel::Warning));
    EXPECT_TRUE(cap.contains("\"Sound\" (stored as an int but holds a float 3.5)", LogLevel::Warning));

    // Drops the warning from the open, so the count of 2 below covers the reads alone.
    cap.clear();
    // The default 7 comes back, not 2.5 cut down to 2. The second read must give the same answer
    // without adding a line.
    EXPECT_EQ(store->getInt("Money", 7), 7);
    EXPECT_EQ(store->getInt("Money", 7), 7);
    EXPECT_EQ(store->getString("XP", "none"), "none");
    // Reading with the right type still works after the mismatch and logs nothing, so the two
    // warnings are one for Money and one for XP.
    EXPECT_EQ(store->getInt("XP"), 10);
    ASSERT_EQ(cap.count("", LogLevel::Warning), 2) << "one line per key, however often it is read";
    EXPECT_TRUE(cap.contains("\"Money\" is stored as a float (2.5) but read as an int: the game uses the default 7"));
    EXPECT_TRUE(cap.contains("\"XP\" is stored as an int (10) but read as a string"));
}

// Each start finds garbage where the store of the start before had been, so twelve copies are
// moved aside in turn and only the newest three may remain.
TEST(PreferenceStore, DamagedCopiesAreKeptToTheNewestFew) {
    TempDir dir;
    fs::path file = dir / "prefs.db";
    constexpr int kStarts = 12;
    for (int start = 0; start < kStarts; ++start) {
        // The number in the text tells later which start a copy came from, without relying on its
        // file name.
        test::writeFile(file, "damaged start " + std::to_string(start));
        LogCapture cap;
        ASSERT_TRUE(PreferenceStore::open(file)->isPersistent());
    }
    std::vector<std::string> aside = test::filesStartingWith(dir.path(), "prefs.db.damaged-");
    ASSERT_EQ(aside.size(), 3u);
    std::set<std::string> kept;
    for (const std::string& name : aside) kept.insert(test::readFile(dir / name));
    EXPECT_EQ(kept, (std::set<std::string>{"damaged start 9", "damaged start 10", "damaged start 11"}));
    // Something else under such a name was not put there by the store, and stays.
    fs::create_directories(dir / "prefs.db.damaged-19990101-000000");
    // One more damaged start forces another pruning with the folder present. Three copies and the
    // folder make 4 entries; were the folder counted as a copy, only 3 would be left.
    test::writeFile(file, "damaged once more");
    LogCapture cap;
    ASSERT_TRUE(PreferenceStore::open(file)->isPersistent());
    EXPECT_TRUE(fs::is_directory(dir / "prefs.db.damaged-19990101-000000"));
    EXPECT_EQ(test::filesStartingWith(dir.path(), "prefs.db.damaged-").size(), 4u);
}

// The copy just made is the newest, followed by those aged 1, 2 and 3 days. Keeping three drops
// the one aged 3 days, which is neither first nor last by name among the older ones.
TEST(PreferenceStore, PruningKeepsTheCopyJustMovedAsideAndGoesByAgeNotByName) {
    // Copies whose names claim a later time than now (a clock that was set ahead, or files put
    // there by hand): by name the copy just made would look the oldest.
    TempDir dir;
    fs::path file = dir / "prefs.db";
    // Taken from the file clock because last_write_time works with that clock's time points.
    const auto now = fs::file_time_type::clock::now();
    const struct {
        const char* name;
        int daysOld;
    } others[] = {{"prefs.db.damaged-20990101-000000", 1}, {"prefs.db.damaged-20990101-000001", 3},
                  {"prefs.db.damaged-20990101-000002", 2}};
    for (const auto& other : others) {
        test::writeFile(dir / other.name, "an older damaged copy");
        // Set after the write, since writing the file would bring its time back to now.
        fs::last_write_time(dir / other.name, now - std::chrono::hours(24 * other.daysOld));
    }
    test::writeFile(file, "damaged now");

    LogCapture cap;
    ASSERT_TRUE(PreferenceStore::open(file)->isPersistent());
    std::string warning;
    for (const LogLine& line : cap.lines())
        if (line.level == LogLevel::Warning) warning = line.message;
    const size_t at = warning.find("moved it aside to ");
    ASSERT_NE(at, std::string::npos) << warning;
    // 18 is the length of "moved it aside to ". The path runs from there to the next space or
    // comma, so the folder's path may contain neither: with the phrase at 40, it starts at 58.
    const std::string named = warning.substr(at + 18, warning.find_first_of(" ,", at + 18) - at - 18);
    EXPECT_EQ(test::readFile(named), "damaged now") << "the log names the copy that is on the disk: " << warning;
    EXPECT_NE(warning.find("removed the older damaged copy prefs.db.damaged-20990101-000001,"), std::string::npos) << warning;
    // The order counts too: the new copy comes first because its name carries a date before 2099.
    EXPECT_EQ(test::filesStartingWith(dir.path(), "prefs.db.damaged-"),
              (std::vector<std::string>{fs::path(named).filename().string(), "prefs.db.damaged-20990101-000000",
                                        "prefs.db.damaged-20990101-000002"}));
}

}  // namespace
}  // namespace cs
