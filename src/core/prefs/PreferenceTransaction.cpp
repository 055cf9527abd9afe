// Transactions of the preference store: saves inside one wait for its end, which commits them once.

#include "core/prefs/PreferenceStore.h"

#include "core/foundation/Log.h"

#include <cassert>

namespace cs {

void PreferenceStore::beginTransaction() { ++transactionDepth_; }

bool PreferenceStore::endTransaction() {
    assert(transactionDepth_ > 0 && "PreferenceStore::endTransaction: no transaction is open; pair it with beginTransaction");
    if (transactionDepth_ <= 0) {
        Log::error("Prefs", "a transaction was ended that was never begun; saving now");
        return save();
    }
    // With two nested transactions, the first end lowers the depth from 2 to 1 and returns true
    // with nothing saved yet; the second reaches 0 and returns what save() reports.
    if (--transactionDepth_ > 0) return true;
    return save();
}

PreferenceTransaction::PreferenceTransaction(PreferenceStore& store) : store_(&store) { store_->beginTransaction(); }

PreferenceTransaction::~PreferenceTransaction() { commit(); }

bool PreferenceTransaction::commit() {
    if (!store_) return true;
    PreferenceStore* store = store_;
    // Cleared before the call, so the destructor after an explicit commit() finds null and does
    // not end an enclosing transaction.
    store_ = nullptr;
    return store->endTransaction();
}

}  // namespace cs
