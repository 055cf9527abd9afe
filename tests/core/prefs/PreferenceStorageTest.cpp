/*
 * Runs the store on a simulated disk that can be made read-only or full, and checks the log text,
 * the values still readable and which entries count as saved. Each test first saves on a working
 * disk, then changes the disk's state and starts capturing the log, so the expected lines come
 * from the trouble alone.
 */
#include "core/prefs/PreferenceStore.h"

#include "SimulatedDisk.h"
#include "core/foundation/Log.h"

#include <gtest/gtest.h>

namespace cs {
namespace {
using test::SimulatedDisk;

// The log messages are expected to spell out this path and its folder, so a change here must be
// made there too.
const std::string kFile = "/phone/data/prefs.db";

// Joins the lines at warning level or above, to show in a failed check what was really logged.
std::string errors(const LogCapture& cap) {
    std::string text;
    for (const LogLine& line : cap.lines())
        if (line.level >= LogLevel::Warning) text += line.message + "\n";
    return text;
}

// The result points into the vector passed in and lasts no longer than it does; null means the key
// is absent.
const PreferenceStore::Entry* entry(const std::vector<PreferenceStore::Entry>& entries, const std::string& key) {
    for (const PreferenceStore::Entry& e : entries)
        if (e.key == key) return &e;
    return nullptr;
}

TEST(PreferenceStore, ReadOnlyStorageIsSaidPlainlyAndItsValuesStillPlay) {
    SimulatedDisk disk;
    {
        auto store = PreferenceStore::open(kFile, disk);
        store->setInt("Coins", 40);
        ASSERT_TRUE(store->save());
    }
    // Set after the first store has closed, so the next open is what meets the read-only disk.
    disk.setReadOnly(true);

    LogCapture cap;
    auto store = PreferenceStore::open(kFile, disk);
    EXPECT_FALSE(store->isPersistent());
    EXPECT_EQ(store->getInt("Coins"), 40);
    ASSERT_EQ(cap.count("", LogLevel::Warning), 1) << errors(cap);
    EXPECT_TRUE(cap.contains("the storage is read-only. The game goes on with the values read from it and saves "
                             "nothing this run",
                             LogLevel::Error))
        << errors(cap);

    // Changes are still accepted in memory; only the save fails.
    store->setInt("Money", 300);
    EXPECT_FALSE(store->save());
    const std::vector<PreferenceStore::Entry> entries = store->entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entry(entries, "Coins")->saved) << "read from the file";
    EXPECT_FALSE(entry(entries, "Money")->saved) << "only in memory";

    SCOPED_TRACE("a first start on read-only storage");
    SimulatedDisk blank;
    blank.setReadOnly(true);
    cap.clear();
    store = PreferenceStore::open(kFile, blank);
    EXPECT_FALSE(store->isPersistent());
    EXPECT_TRUE(cap.contains("cannot create the folder /phone/data: the storage is read-only. The game goes on with "
                             "default values and saves nothing this run",
                             LogLevel::Error))
        << errors(cap);
}

TEST(PreferenceStore, FullStorageIsSaidPlainlyAndTheChangesWaitForTheNextSave) {
    SimulatedDisk disk;
    auto store = PreferenceStore::open(kFile, disk);
    store->setInt("Coins", 40);
    ASSERT_TRUE(store->save());
    // Leaves no free space beyond what is already in use.
    disk.setCapacity(disk.used());

    LogCapture cap;
    store->setString("LastRewardTime", std::string(6000, 'r'));
    EXPECT_FALSE(store->save());
    ASSERT_EQ(cap.count("", LogLevel::Warning), 1) << errors(cap);
    EXPECT_TRUE(cap.contains("cannot save to /phone/data/prefs.db: the storage is full", LogLevel::Error)) << errors(cap);
    EXPECT_TRUE(cap.contains("The game goes on; the 1 change waits for the next save", LogLevel::Error)) << errors(cap);
    EXPECT_FALSE(entry(store->entries(), "LastRewardTime")->saved);
    EXPECT_TRUE(entry(store->entries(), "Coins")->saved);

    // The largest size_t value lifts the limit.
    disk.setCapacity(static_cast<size_t>(-1));
    // Nothing is set again, so this save must write the change kept from the failed one.
    EXPECT_TRUE(store->save());
    EXPECT_TRUE(entry(store->entries(), "LastRewardTime")->saved);
    store.reset();
    // A fresh store shows that the value reached the disk.
    EXPECT_EQ(PreferenceStore::open(kFile, disk)->getString("LastRewardTime").size(), 6000u);
}

}  // namespace
}  // namespace cs
