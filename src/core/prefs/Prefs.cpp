#include "core/prefs/PreferenceStore.h"

namespace cs {
namespace {

PreferenceStore* installedStore = nullptr;

// Catches reads and writes made before the app installs its store (or after it uninstalls it),
// for example by a component in a test scene: they work, and nothing reaches a file.
PreferenceStore& fallbackStore() {
    static std::unique_ptr<PreferenceStore> store = PreferenceStore::openInMemory();
    return *store;
}

}  // namespace

void Prefs::install(PreferenceStore* store) { installedStore = store; }

PreferenceStore& Prefs::store() { return installedStore ? *installedStore : fallbackStore(); }

}  // namespace cs
