/*
 * A pause saves the store at once; a resume only raises a flag, which takeResumed reads and
 * clears.
 */
#include "services/BackgroundSave.h"

#include "core/foundation/Log.h"
#include "core/platform/AppLifecycle.h"
#include "core/prefs/PreferenceStore.h"

namespace cs {

BackgroundSave::BackgroundSave(AppLifecycle& lifecycle, PreferenceStore& store) : lifecycle_(lifecycle), store_(store) {
    lifecycle_.onPause = [this] { onPause(); };
    lifecycle_.onResume = [this] { resumed_ = true; };
}

BackgroundSave::~BackgroundSave() {
    // Both callbacks capture `this`, so they must be gone from the lifecycle before this object
    // is.
    lifecycle_.onPause = nullptr;
    lifecycle_.onResume = nullptr;
}

bool BackgroundSave::takeResumed() {
    const bool was = resumed_;
    resumed_ = false;
    return was;
}

void BackgroundSave::onPause() {
    if (store_.save()) return;
    ++failedSaves_;
    Log::error("App", "the game could not be saved on going to the background");
}

}  // namespace cs
