/*
 * Works out what one track button shows and does from stored experience and lap time, then sends
 * taps to the menu controller. OnCreate finds the button, wires the ad control once and runs
 * updateTrack, which can be repeated to pick up new stored values. The main button has a click
 * action only while the track is unlocked, so loadTrack does not check the lock itself.
 */
#include "garage/Track.h"

#include <cmath>

#include "audio/SoundManager.h"
#include "core/foundation/Format.h"
#include "core/prefs/PreferenceStore.h"
#include "core/scene/SceneObject.h"
#include "core/ui/Button.h"
#include "core/ui/Text.h"
#include "flow/PrefKeys.h"
#include "garage/MainMenuController.h"
#include "services/PrimaryAds.h"

namespace cs {

void Track::describe(Fields<Track>& f) {
    f.add("trackName", &Track::trackName);
    f.add("id", &Track::id);
    f.add("locked", &Track::locked);
    f.add("forceUnlock", &Track::forceUnlock);
    f.add("requiredXP", &Track::requiredXP);
    f.add("freeRide", &Track::freeRide);
    f.add("parking", &Track::parking);
}

void Track::OnCreate() {
    button = Ref<Button>(getComponent<Button>());
    // The locked track's ad button is the control that starts the paid test drive.
    if (SceneObject* ad = object().find("LockedImage/RewardedAdsButton"))
        if (auto* b = ad->getComponent<Button>()) b->onClick.addListener(*this, [this] { loadTestTrack(); });
    updateTrack();
}

void Track::updateTrack() {
    // Clearing first keeps repeated updates from stacking listeners, and leaves a locked track's
    // button with no action. The ad control is a separate button, so its listener stays.
    if (button) button->onClick.removeAllListeners();
    // Reaching the requirement exactly unlocks: 500 XP against 500 gives 0, 499 gives 1.
    locked = Prefs::getInt(prefkeys::kXP, 0) < requiredXP ? 1 : 0;
    bestLap = Prefs::getFloat(prefkeys::bestLap(trackName), 0);
    // Rounds to whole milliseconds: 83.4567 becomes 83457 / 1000 = 83.457.
    timeSpan = std::round(static_cast<double>(bestLap) * 1000.0) / 1000.0;
    timeSpanStr = format::lapTime(timeSpan);
    SceneObject* bestLapLabel = object().find("BestLapText");
    if (bestLapLabel)
        if (auto* t = bestLapLabel->getComponent<Text>())
            // A track never finished keeps 0: "00:00.00" would read as a lap of no time at all.
            t->setText(bestLap > 0 ? "BEST: " + timeSpanStr : std::string(kNoBestLap));
    // Must follow the XP test, whose result it overrides.
    if (forceUnlock) locked = 0;

    SceneObject* lockedImage = object().find("LockedImage");
    if (locked == 1) {
        if (lockedImage) lockedImage->setActive(true);
        if (bestLapLabel) bestLapLabel->setActive(false);
        if (SceneObject* xp = lockedImage ? lockedImage->find("XpText") : nullptr)
            if (auto* t = xp->getComponent<Text>()) t->setText(format::n0(requiredXP));
        if (SceneObject* ad = lockedImage ? lockedImage->find("RewardedAdsButton") : nullptr)
            ad->setActive(PrimaryAds::ins && PrimaryAds::ins->isRewardedAdLoaded());
        return;
    }
    if (button) button->onClick.addListener(*this, [this] { loadTrack(); });
    if (lockedImage) lockedImage->setActive(false);
    if (bestLapLabel) bestLapLabel->setActive(!freeRide && !parking);
}

void Track::loadTrack() {
    MainMenuController* menu = MainMenuController::ins;
    if (!menu) return;
    if (SoundManager::ins) SoundManager::ins->playSound(SoundManager::ins->clickSound);
    if (parking) menu->loadParkingLevelSelect();
    else menu->loadTrack(id);
}

void Track::loadTestTrack() {
    if (MainMenuController::ins) MainMenuController::ins->watchRewardedAdForTestTrack(id);
}

// Changes the store only; the label and bestLap keep the old time until updateTrack runs.
void Track::resetBestLap() {
    Prefs::setFloat(prefkeys::bestLap(trackName), 0);
    Prefs::save();
}

}  // namespace cs
