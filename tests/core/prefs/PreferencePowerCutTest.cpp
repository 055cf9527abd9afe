#include "core/prefs/PreferenceStore.h"

#include "SimulatedDisk.h"
#include "core/foundation/Log.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdio>

namespace cs {
namespace {
using test::SimulatedDisk;

const std::string kFolder = "/phone/data";
const std::string kFile = kFolder + "/prefs.db";
constexpr int kSessions = 3;          // the workload opens the store three times, so cuts land in a reopen too
constexpr int kSavesPerSession = 16;  // each rewrites the counter, its copy and one of 8 bulky keys

// The game as a phone runs it: open, save after every change, close, open again. Returns the
// last counter value whose save returned true.
int runWorkload(SimulatedDisk& disk) {
    int acknowledged = 0;
    const std::string bulk(700, 'b');  // so a save's log frames span several sectors
    for (int session = 0; session < kSessions; ++session) {
        auto store = PreferenceStore::open(kFile, disk);
        if (!store->isPersistent()) return acknowledged;
        int counter = store->getInt("counter");
        for (int i = 0; i < kSavesPerSession; ++i) {
            ++counter;
            store->setInt("counter", counter);
            store->setString("counter/copy", std::to_string(counter));
            store->setString("bulk/" + std::to_string(counter % 8), bulk + std::to_string(counter));
            if (!store->save()) return acknowledged;
            acknowledged = counter;
        }
    }
    return acknowledged;
}

std::string integrity(SimulatedDisk& disk, const std::string& file) {
    if (!disk.exists(file)) return "ok";
    sqlite3* db = nullptr;
    std::string verdict = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, disk.sqliteVfs()) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        else
            verdict = sqlite3_errmsg(db);
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return verdict;
}

// What the restart finds, against what was acknowledged before the cut; empty if all is well.
std::string checkAfterRestart(SimulatedDisk& disk, int acknowledged) {
    LogCapture cap;
    auto store = PreferenceStore::open(kFile, disk);
    if (!store->isPersistent()) return "the store did not open";
    if (cap.contains("damaged")) return "the store took the file for damaged";
    const int counter = store->getInt("counter");
    // The save in flight at the cut may or may not have landed; every acknowledged one has.
    if (counter < acknowledged || counter > acknowledged + 1)
        return "counter " + std::to_string(counter) + " after acknowledging " + std::to_string(acknowledged);
    if (store->getString("counter/copy", "0") != std::to_string(counter)) return "a save landed in part";
    store->setInt("afterRestart", 1);
    if (!store->save()) return "the store cannot save after the restart";
    store.reset();
    for (const std::string& file : {kFile, kFile + ".backup"}) {
        const std::string verdict = integrity(disk, file);
        if (verdict != "ok") return file + ": " + verdict;
    }
    for (const std::string& name : disk.names(kFolder))
        if (name.find(".damaged-") != std::string::npos) return "a damaged copy was moved aside";
    return {};
}

TEST(PreferenceStore, EveryAcknowledgedSaveSurvivesAPowerCutAtAnyStep) {
    LogCapture quiet;  // thousands of failed saves and recoveries; the checks read what matters
    long long steps = 0;
    {
        SimulatedDisk disk;
        ASSERT_EQ(runWorkload(disk), kSessions * kSavesPerSession);
        steps = disk.steps();
    }
    ASSERT_GT(steps, 100);

    const SimulatedDisk::Loss losses[] = {SimulatedDisk::Loss::Everything, SimulatedDisk::Loss::Random};
    int cuts = 0, survived = 0, reported = 0;
    std::mt19937 random(20240611);
    for (long long cutAt = 0; cutAt < steps; ++cutAt) {
        for (SimulatedDisk::Loss loss : losses) {
            SimulatedDisk disk;
            disk.cutPowerAt(cutAt);
            const int acknowledged = runWorkload(disk);
            disk.restart(loss, random);
            const std::string problem = checkAfterRestart(disk, acknowledged);
            ++cuts;
            if (problem.empty()) ++survived;
            else if (reported++ < 5)
                ADD_FAILURE() << "power cut at step " << cutAt << " of " << steps
                              << (loss == SimulatedDisk::Loss::Everything ? ", every unflushed write lost"
                                                                           : ", unflushed writes kept, lost or torn")
                              << ": " << problem;
        }
    }
    std::printf("figure: power_cuts_survived %d of %d\n", survived, cuts);
    EXPECT_GE(cuts, 1000);
    EXPECT_EQ(survived, cuts);
}

}  // namespace
}  // namespace cs
