/*
 * Checks that pending preferences reach storage when the app is paused. A BackgroundSave is
 * attached to an AppLifecycle and a store, the test enters the background or foreground by hand,
 * and the outcome is read from the pending count, the failure count and a reopened file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "core/platform/AppLifecycle.h"
#include "core/prefs/PreferenceStore.h"
#include "core/prefs/SimulatedDisk.h"
#include "services/BackgroundSave.h"

namespace cs::test {
namespace {

// Two random numbers in the name keep test processes running at once out of each other's folder.
// The caller removes it.
std::filesystem::path scratchFolder() {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() / ("cs-bgsave-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir;
}

TEST(BackgroundSave, GoingToTheBackgroundCommitsEveryWriteToTheFile) {
    const auto dir = scratchFolder();
    {
        // The inner block closes the store before the folder is deleted. Within it, save is
        // declared last and so destroyed first, while the lifecycle and store it refers to still
        // exist.
        auto store = PreferenceStore::open(dir / "prefs.db");
        ASSERT_TRUE(store->isPersistent());
        AppLifecycle lifecycle;
        BackgroundSave save(lifecycle, *store);
        store->setInt("Money", 1234);
        store->setString("Car", "Coupe");
        lifecycle.enterBackground();
        EXPECT_EQ(store->pendingWrites(), 0);
        // What a process started after a kill would find.
        auto reopened = PreferenceStore::open(dir / "prefs.db");
        EXPECT_EQ(reopened->getInt("Money"), 1234);
        EXPECT_EQ(reopened->getString("Car"), "Coupe");
        EXPECT_FALSE(save.takeResumed());

        lifecycle.enterForeground();
        EXPECT_TRUE(save.takeResumed());
        EXPECT_FALSE(save.takeResumed()) << "the return is reported once";
        store->setInt("Money", 99);
        lifecycle.enterBackground();
        EXPECT_EQ(PreferenceStore::open(dir / "prefs.db")->getInt("Money"), 99) << "every pause saves";
        EXPECT_EQ(save.failedSaves(), 0);
    }
    std::filesystem::remove_all(dir);
}

TEST(BackgroundSave, AFailedSaveIsCountedAndKeepsTheWritesPending) {
    SimulatedDisk disk;
    auto store = PreferenceStore::open("/data/prefs.db", disk);
    ASSERT_TRUE(store->isPersistent());
    // Switched only after opening, so the store starts out persistent and the failure falls on the
    // save itself.
    disk.setReadOnly(true);  // the storage turned write-protected while the game ran
    AppLifecycle lifecycle;
    BackgroundSave save(lifecycle, *store);
    store->setInt("Money", 5);
    lifecycle.enterBackground();
    EXPECT_EQ(save.failedSaves(), 1);
    EXPECT_EQ(store->pendingWrites(), 1);
    disk.setReadOnly(false);
    lifecycle.enterForeground();
    lifecycle.enterBackground();
    // The count is a running total: a later success leaves it at 1.
    EXPECT_EQ(save.failedSaves(), 1);
    EXPECT_EQ(store->pendingWrites(), 0) << "the next pause saves what the failed one could not";
}

TEST(BackgroundSave, GivesTheLifecycleBackWhenDestroyed) {
    auto store = PreferenceStore::openInMemory();
    AppLifecycle lifecycle;
    { BackgroundSave save(lifecycle, *store); }
    EXPECT_FALSE(lifecycle.onPause);
    EXPECT_FALSE(lifecycle.onResume);
    lifecycle.enterBackground();  // nothing left to call
}

}  // namespace
}  // namespace cs::test
