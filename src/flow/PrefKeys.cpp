/*
 * Picks the level and car for the next drive, a test value winning over the player's choice, and
 * writes such choices inside one transaction.
 */
#include "flow/PrefKeys.h"

#include "core/prefs/PreferenceStore.h"

namespace cs::prefkeys {

int levelToPlay() {
    const int test = Prefs::getInt(kCurrentTestLevel, -1);
    // 0 is a valid test level, so only a negative value such as -1 falls through to the stored
    // one.
    return test >= 0 ? test : Prefs::getInt(kCurrentLevel, 1);
}

int carToDrive() {
    const int test = Prefs::getInt(kSelectedTestVehicle, -1);
    return test >= 0 ? test : Prefs::getInt(kSelectedVehicle, 0);
}

void writeHandOver(const HandOver& handOver) {
    PreferenceTransaction commit(Prefs::store());
    if (handOver.level) Prefs::setInt(kCurrentLevel, *handOver.level);
    if (handOver.testLevel) Prefs::setInt(kCurrentTestLevel, *handOver.testLevel);
    if (handOver.vehicle) Prefs::setInt(kSelectedVehicle, *handOver.vehicle);
    if (handOver.testVehicle) Prefs::setInt(kSelectedTestVehicle, *handOver.testVehicle);
    Prefs::save();
}

}  // namespace cs::prefkeys
