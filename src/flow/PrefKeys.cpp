/*
 * Chooses the level and car from the preference store; an unset test key reads as -1, so 0 remains
 * a valid test choice.
 */
#include "flow/PrefKeys.h"

#include "core/prefs/PreferenceStore.h"

namespace cs::prefkeys {

int levelToPlay() {
    const int test = Prefs::getInt(kCurrentTestLevel, -1);
    return test >= 0 ? test : Prefs::getInt(kCurrentLevel, 1);
}

int carToDrive() {
    const int test = Prefs::getInt(kSelectedTestVehicle, -1);
    return test >= 0 ? test : Prefs::getInt(kSelectedVehicle, 0);
}

}  // namespace cs::prefkeys
