/*
 * Puts a store on a simulated disk in place of the installed one and keeps an in-memory snapshot
 * of it after each commit. The snapshots can then be checked one by one, and the destructor
 * carries the final values back. The earlier store is held by plain pointer, so it must outlive
 * this object.
 */
#include "game/KillPoints.h"

#include <gtest/gtest.h>

#include "core/prefs/SimulatedDisk.h"

namespace cs::test {

namespace {

// Adds and overwrites but deletes nothing, so keys that exist only in `to` survive. The destructor
// therefore removes those itself before copying back.
void copyInto(PreferenceStore& to, const PreferenceStore& from) {
    for (const PreferenceStore::Entry& e : from.entries()) {
        switch (e.type) {
            case PreferenceStore::Type::Int: to.setInt(e.key, e.intValue); break;
            case PreferenceStore::Type::Float: to.setFloat(e.key, e.floatValue); break;
            case PreferenceStore::Type::String: to.setString(e.key, e.stringValue); break;
        }
    }
    for (const std::string& key : from.recordKeys()) to.setRecord(key, *from.record(key));
}

}  // namespace

KillPoints::KillPoints()
    : disk_(std::make_unique<SimulatedDisk>()), store_(PreferenceStore::open("/data/prefs.db", *disk_)), previous_(&Prefs::store()) {
    EXPECT_TRUE(store_->isPersistent());
    copyInto(*store_, *previous_);
    EXPECT_TRUE(store_->save());
    record();
    // Hooked up after the first save, so that save is not counted: stores_[0] is the starting
    // state and commits() begins at 0.
    store_->onCommitted = [this] { record(); };
    Prefs::install(store_.get());
}

KillPoints::~KillPoints() {
    // The deal's writes go back to the fixture's store, so the test reads on as the game would.
    for (const PreferenceStore::Entry& e : previous_->entries())
        if (!store_->hasKey(e.key)) previous_->deleteKey(e.key);
    for (const std::string& key : previous_->recordKeys())
        if (!store_->record(key)) previous_->deleteRecord(key);
    copyInto(*previous_, *store_);
    // Without this save the fixture's check at the end of the test would report the copied values
    // as pending.
    previous_->save();
    Prefs::install(previous_);
}

void KillPoints::record() {
    // After a commit nothing is pending: what the store reads is what its file holds.
    EXPECT_EQ(store_->pendingWrites(), 0);
    // A separate copy is needed because the live store goes on changing after this commit.
    auto copy = PreferenceStore::openInMemory();
    copyInto(*copy, *store_);
    stores_.push_back(std::move(copy));
}

void KillPoints::expectEach(const std::function<std::string(const PreferenceStore&)>& problem) const {
    for (size_t i = 0; i < stores_.size(); ++i) {
        const std::string what = problem(*stores_[i]);
        // ADD_FAILURE does not stop the loop, so later snapshots are still checked. With four
        // stores, index 2 reads "after commit 2 of 3".
        if (!what.empty())
            ADD_FAILURE() << (i == 0 ? std::string("before the deal") : "after commit " + std::to_string(i) + " of " +
                                                                          std::to_string(stores_.size() - 1))
                          << ": " << what;
    }
}

}  // namespace cs::test
