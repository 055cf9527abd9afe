/*
 * Keeps three settings in the preference store, limiting numbers both when writing and when
 * reading, so a getter stays in range whatever the store holds. Setters compare the getter's
 * result before and after, and raise their event last, when listeners can already read the new
 * value.
 */
#include "settings/AccessOptions.h"

#include <algorithm>
#include <cmath>

#include "core/prefs/PreferenceStore.h"
#include "flow/PrefKeys.h"
#include "settings/Palette.h"

namespace cs {

namespace {

// Relies on the sizes being in ascending order: 90 gives 100 and 200 gives 150, but 120 stays 120.
int clampScale(int percent) {
    return std::clamp(percent, AccessOptions::kDashboardScales.front(), AccessOptions::kDashboardScales.back());
}

// Clamping cannot bound a NaN, so anything not finite becomes the default.
float clampStrength(float s) { return std::isfinite(s) ? std::clamp(s, 0.0f, 1.0f) : AccessOptions::kDefaultHapticsStrength; }

}  // namespace

int AccessOptions::dashboardScalePercent() { return clampScale(Prefs::getInt(prefkeys::kDashboardScale, kDefaultDashboardScale)); }

// Any stored value other than 1 reads as off.
bool AccessOptions::reducedMotion() { return Prefs::getInt(prefkeys::kReducedMotion, 0) == 1; }

float AccessOptions::hapticsStrength() { return clampStrength(Prefs::getFloat(prefkeys::kHapticsStrength, kDefaultHapticsStrength)); }

void AccessOptions::setDashboardScale(int percent) {
    const int was = dashboardScalePercent();
    Prefs::setInt(prefkeys::kDashboardScale, clampScale(percent));
    Prefs::save();
    if (dashboardScalePercent() != was) onDashboardScaleChanged.invoke();
}

void AccessOptions::setReducedMotion(bool on) {
    const bool was = reducedMotion();
    Prefs::setInt(prefkeys::kReducedMotion, on ? 1 : 0);
    Prefs::save();
    if (was != on) onReducedMotionChanged.invoke();
}

void AccessOptions::setHapticsStrength(float strength) {
    const float was = hapticsStrength();
    Prefs::setFloat(prefkeys::kHapticsStrength, clampStrength(strength));
    Prefs::save();
    if (hapticsStrength() != was) onHapticsStrengthChanged.invoke();
}

void AccessOptions::resetAll() {
    setDashboardScale(kDefaultDashboardScale);
    setReducedMotion(false);
    setHapticsStrength(kDefaultHapticsStrength);
    Palette::setColourBlind(false);
}

}  // namespace cs
