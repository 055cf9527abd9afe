// Transactions: the saves of one deal wait for its end, which commits them once; a power cut at any
// step of a run of deals leaves each deal whole or absent.

#include "core/prefs/PreferenceStore.h"

#include "PrefsTestSupport.h"
#include "SimulatedDisk.h"
#include "core/foundation/Log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

namespace cs {
namespace {
namespace fs = std::filesystem;
using test::SimulatedDisk;
using test::TempDir;

// Each look at the disk goes through a second store opened on the same file, so it sees committed
// rows only, while reads through `store` also see writes that still wait.
TEST(PreferenceTransaction, SavesInsideWaitForTheOutermostEndWhichCommitsOnce) {
    TempDir dir;
    const fs::path file = dir / "prefs.db";
    auto store = PreferenceStore::open(file);
    int commits = 0;
    store->onCommitted = [&] { ++commits; };
    store->setInt("Money", 100);
    ASSERT_TRUE(store->save());
    ASSERT_EQ(commits, 1);

    // The default of -1 tells a row that was never committed apart from a stored 0 or 1.
    auto onDisk = [&](const char* key) { return PreferenceStore::open(file)->getInt(key, -1); };
    {
        PreferenceTransaction deal(*store);
        EXPECT_TRUE(store->inTransaction());
        store->setInt("Money", 40);
        EXPECT_TRUE(store->save());
        EXPECT_EQ(onDisk("Money"), 100) << "a save inside the deal committed the money alone";
        store->setInt("Car_Owned", 1);
        EXPECT_TRUE(store->save());
        {
            PreferenceTransaction inner(*store);  // a deal made of deals: the shop's reset pays out coins
            store->setInt("XP", 7);
            EXPECT_TRUE(inner.commit());
        }
        EXPECT_EQ(onDisk("Car_Owned"), -1) << "the inner end committed";
        EXPECT_EQ(commits, 1);
        EXPECT_EQ(store->getInt("Money"), 40) << "reads see the deal's writes at once";
        // Three keys wait: Money, Car_Owned and XP. The inner transaction's write has joined the
        // outer one's, and saves inside the deal have not shortened the list.
        EXPECT_EQ(store->pendingWrites(), 3);
        EXPECT_TRUE(deal.commit());
        EXPECT_FALSE(store->inTransaction());
        EXPECT_TRUE(deal.commit()) << "a second commit does nothing";
    }
    EXPECT_EQ(commits, 2) << "one commit hook for the whole deal (the browser copies the files once)";
    EXPECT_EQ(store->pendingWrites(), 0);
    EXPECT_EQ(onDisk("Money"), 40);
    EXPECT_EQ(onDisk("Car_Owned"), 1);
    EXPECT_EQ(onDisk("XP"), 7);

    // The end of the scope commits too, and so does Prefs::transaction() on the installed store.
    Prefs::install(store.get());
    {
        // The guard must be held in a named variable: a discarded temporary would end the
        // transaction at once, and the save below would then commit by itself.
        auto deal = Prefs::transaction();
        Prefs::setInt("Money", 10);
        Prefs::save();
        EXPECT_EQ(onDisk("Money"), 40);
    }
    // The installed store is a plain pointer to an object this test owns, so it is cleared before
    // that object goes away.
    Prefs::install(nullptr);
    EXPECT_EQ(onDisk("Money"), 10);
    // One for the first save, one for the explicit deal and one for the scope that just ended.
    EXPECT_EQ(commits, 3);
}

// A second connection holds SQLite's write lock, so the commit is refused. The test then checks
// that neither half of the deal reached the file and that an ordinary save later delivers both.
TEST(PreferenceTransaction, AFailedCommitKeepsTheWholeDealPendingForTheNextSave) {
    TempDir dir;
    const fs::path file = dir / "prefs.db";
    auto store = PreferenceStore::open(file);
    store->setInt("Money", 100);
    ASSERT_TRUE(store->save());
    {
        // Declared before the deal, so it is destroyed after it: the lock is still held while the
        // deal's destructor runs, and nothing can slip into the file there.
        test::WriteLock otherWriter(file);
        ASSERT_TRUE(otherWriter.held());
        LogCapture cap;
        PreferenceTransaction deal(*store);
        store->setInt("Money", 40);
        store->save();
        store->setInt("Car_Owned", 1);
        store->save();
        EXPECT_FALSE(deal.commit());
        // A count of exactly one also shows that the two saves inside the deal never tried the
        // locked file; they would have logged errors of their own.
        EXPECT_EQ(cap.count(file.string(), LogLevel::Error), 1);
        EXPECT_EQ(store->pendingWrites(), 2);
    }
    {
        auto reader = PreferenceStore::open(file);
        EXPECT_EQ(reader->getInt("Money"), 100);
        EXPECT_FALSE(reader->hasKey("Car_Owned"));
    }
    // No transaction is open here, so this save commits at once what the failed deal left pending.
    ASSERT_TRUE(store->save());
    auto reader = PreferenceStore::open(file);
    EXPECT_EQ(reader->getInt("Money"), 40);
    EXPECT_EQ(reader->getInt("Car_Owned"), 1);
}

// The power-cut harness with deals of several keys, each saved on its own as the game's code
// does: pay, save, take the goods, save, note the receipt, save.
const std::string kFolder = "/phone/data";
const std::string kFile = kFolder + "/prefs.db";
// Used as the default for a missing "money" both when dealing and when checking, so a disk on
// which no deal landed still balances: 100000 - 70 * 0.
constexpr int kStartMoney = 100000;
constexpr int kPrice = 70;
constexpr int kSessions = 2;
constexpr int kDealsPerSession = 8;

// Returns the deals acknowledged (their transaction's end returned true).
int runDeals(SimulatedDisk& disk) {
    int acknowledged = 0;
    const std::string bulk(900, 'p');  // a deal's commit spans several sectors of the log
    // The second session opens the file again and closes the first store, so power cuts also fall
    // into opening, closing and going on from existing rows.
    for (int session = 0; session < kSessions; ++session) {
        auto store = PreferenceStore::open(kFile, disk);
        if (!store->isPersistent()) return acknowledged;
        for (int i = 0; i < kDealsPerSession; ++i) {
            PreferenceTransaction deal(*store);
            // Read from the store instead of the loop counter, so the numbering goes on after
            // reopening: the second session's first deal finds 8 goods and becomes deal 9.
            const int goods = store->getInt("goods");
            store->setInt("money", store->getInt("money", kStartMoney) - kPrice);
            store->save();
            store->setInt("goods", goods + 1);
            store->save();
            // Four receipts are reused in turn: deal 1 writes receipt/0 and deal 5 overwrites it.
            // The deal's number at the end of the text tells the new receipt from the old.
            store->setString("receipt/" + std::to_string(goods % 4), bulk + std::to_string(goods + 1));
            store->save();
            if (!deal.commit()) return acknowledged;
            acknowledged = goods + 1;
        }
    }
    return acknowledged;
}

// Empty when the store after the restart holds whole deals only, and every acknowledged one.
std::string checkDeals(SimulatedDisk& disk, int acknowledged) {
    LogCapture quiet;
    auto store = PreferenceStore::open(kFile, disk);
    if (!store->isPersistent()) return "the store did not open";
    const int goods = store->getInt("goods");
    const int money = store->getInt("money", kStartMoney);
    // One deal more than acknowledged is allowed, because the power can fail after the commit has
    // reached the disk but before it returns true. With 7 acknowledged, 7 or 8 pass; 6 means a
    // lost deal.
    if (goods < acknowledged || goods > acknowledged + 1)
        return std::to_string(goods) + " deals on disk after acknowledging " + std::to_string(acknowledged);
    // The price and the goods were saved separately, so a deal cut in half shows here: 3 goods
    // must leave 100000 - 210 = 99790.
    if (money != kStartMoney - kPrice * goods)
        return "money " + std::to_string(money) + " for " + std::to_string(goods) + " goods: a deal landed in part";
    // For 5 goods this looks in receipt/0 for "5"; a leftover from deal 1 ends in "1" and fails.
    // The filler holds no digits, so only the number can match.
    if (goods > 0 && store->getString("receipt/" + std::to_string((goods - 1) % 4)).find(std::to_string(goods)) == std::string::npos)
        return "deal " + std::to_string(goods) + " landed without its receipt";
    return {};
}

// An uncut run first counts the disk's steps. The same deals are then run again with the power
// failing at every one of those steps, once for each way of losing unflushed writes.
TEST(PreferenceTransaction, APowerCutAtAnyStepLeavesEveryDealWholeOrAbsent) {
    LogCapture quiet;
    long long steps = 0;
    {
        SimulatedDisk disk;
        ASSERT_EQ(runDeals(disk), kSessions * kDealsPerSession);
        steps = disk.steps();
    }
    // Guards against a run that hardly touches the disk, which would leave too few cuts to prove
    // anything.
    ASSERT_GT(steps, 100);
    // A fixed seed, so the random losses are drawn from the same sequence in every run.
    std::mt19937 random(20270104);
    int cuts = 0, whole = 0, reported = 0;
    for (long long cutAt = 0; cutAt < steps; ++cutAt)
        for (SimulatedDisk::Loss loss : {SimulatedDisk::Loss::Everything, SimulatedDisk::Loss::Random}) {
            SimulatedDisk disk;
            disk.cutPowerAt(cutAt);
            const int acknowledged = runDeals(disk);
            // The power stays off until this call, which also decides what survived, so it has to
            // come between the deals and the check.
            disk.restart(loss, random);
            const std::string problem = checkDeals(disk, acknowledged);
            ++cuts;
            if (problem.empty()) ++whole;
            else if (reported++ < 5)
                ADD_FAILURE() << "power cut at step " << cutAt << " of " << steps << ": " << problem;
        }
    std::printf("figure: deal_power_cuts_whole %d of %d\n", whole, cuts);
    // Only the first five failures are printed in full; this comparison also counts the ones after
    // them.
    EXPECT_EQ(whole, cuts);
}

}  // namespace
}  // namespace cs

namespace cs {
namespace {

TEST(PreferenceRecords, CommitWithTheValuesAndComeBackFromTheFileOrItsBackup) {
    test::TempDir dir;
    const std::filesystem::path file = dir / "prefs.db";
    std::string bytes(3000, '\0');
    // 7 shares no factor with 256, so the pattern runs through all 256 byte values before it
    // repeats, and 3000 bytes hold each of them several times.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);  // NULs and high bytes too
    {
        auto store = PreferenceStore::open(file);
        store->setInt("Money", 5);
        ASSERT_TRUE(store->save());  // a file from before any record: no records table yet
        PreferenceTransaction lap(*store);
        store->setFloat("Track_BestLap", 61.5f);
        EXPECT_TRUE(store->save());
        store->setRecord("Ghost/Track/Car", bytes);
        EXPECT_TRUE(store->save());
        EXPECT_EQ(PreferenceStore::open(file)->record("Ghost/Track/Car"), nullptr) << "committed before the transaction ended";
        // One value and one record: both kinds wait in the same transaction and are counted
        // together.
        EXPECT_EQ(store->pendingWrites(), 2);
        EXPECT_TRUE(lap.commit());
    }
    {
        auto store = PreferenceStore::open(file);
        ASSERT_NE(store->record("Ghost/Track/Car"), nullptr);
        EXPECT_EQ(*store->record("Ghost/Track/Car"), bytes);
        EXPECT_FLOAT_EQ(store->getFloat("Track_BestLap"), 61.5f);
        EXPECT_EQ(store->recordKeys(), std::vector<std::string>{"Ghost/Track/Car"});
        EXPECT_EQ(store->entries().size(), 2u) << "records are not values";
    }
    // A damaged file gives way to its backup, records and all.
    {
        // The store above is closed by now, so only the main file is replaced and the backup
        // beside it stays as it was.
        test::writeFile(file, "not a database at all, and long enough to look like one............");
        LogCapture log;
        auto store = PreferenceStore::open(file);
        EXPECT_TRUE(log.contains("restored the last good backup"));
        ASSERT_NE(store->record("Ghost/Track/Car"), nullptr);
        EXPECT_EQ(*store->record("Ghost/Track/Car"), bytes);
        store->deleteRecord("Ghost/Track/Car");
        EXPECT_TRUE(store->save());
    }
    // Opening the file once more shows that the deletion was committed and that the backup did not
    // bring the record back.
    EXPECT_EQ(PreferenceStore::open(file)->record("Ghost/Track/Car"), nullptr);
}

}  // namespace
}  // namespace cs
