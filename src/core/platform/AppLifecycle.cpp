/*
 * Turns repeated pause and resume reports into single callbacks; the flag changes before the
 * callback runs, so a nested repeat returns at once.
 */
#include "AppLifecycle.h"

#include "core/foundation/Log.h"

namespace cs {

void AppLifecycle::enterBackground() {
    if (background_) return;
    background_ = true;
    Log::info("Platform", "app paused (background)");
    if (onPause) onPause();
}

void AppLifecycle::enterForeground() {
    if (!background_) return;
    background_ = false;
    Log::info("Platform", "app resumed");
    if (onResume) onResume();
}

}  // namespace cs
