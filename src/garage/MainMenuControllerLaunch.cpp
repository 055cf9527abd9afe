// The garage's ways out: each launch writes its hand-over keys, saves, and only then asks for the
// next scene; test drives are first paid for with a rewarded video.

#include "core/ads/AdNetwork.h"
#include "core/foundation/Log.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneManager.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"
#include "flow/PrefKeys.h"
#include "garage/CarSetup.h"
#include "garage/MainMenuController.h"
#include "garage/VehicleSelectController.h"
#include "services/PrimaryAds.h"

namespace cs {

namespace {

// Writes the displayed car's paint and camber to the store before the scene changes. It does
// nothing when there is no showroom or no current car. The track and parking launches call it; the
// two test launches do not.
void saveShownCar() {
    VehicleSelectController* vs = VehicleSelectController::ins;
    if (CarSetup* car = vs ? vs->getCurrentVehicleSetup() : nullptr) {
        car->saveColors();
        car->saveCamberValue();
    }
}

// The selected index goes into launches for the player's own car, while the shown index below is
// used for test drives. Both fall back to 0 without a showroom.
int chosenCar() { return VehicleSelectController::ins ? VehicleSelectController::ins->selectedVehicleIndex : 0; }
int shownCar() { return VehicleSelectController::ins ? VehicleSelectController::ins->currentVehicleIndex : 0; }

}  // namespace

// The flag refuses a second launch, such as a double tap or a delayed test drive that comes due
// once another load has begun. Callers must return on false before writing any keys, or they would
// overwrite the first launch's hand-over.
bool MainMenuController::beginLoad() {
    if (loading) return false;
    loading = true;
    setWindow(loadingWindow, true);
    return true;
}

// The frame number is stored before asking, so that finding the garage still running in a later
// frame can be taken as a failed load.
void MainMenuController::requestScene(const char* name) {
    loadFrame_ = Time::frameCount();
    if (SceneManager* m = scene().manager()) m->loadScene(name);
}

void MainMenuController::loadTrack(int trackId) {
    if (!beginLoad()) return;
    saveShownCar();
    prefkeys::writeHandOver({.level = trackId, .testLevel = -1, .vehicle = chosenCar(), .testVehicle = -1});
    requestScene("Game");
}

void MainMenuController::loadParkingLevelSelect() {
    if (!beginLoad()) return;
    saveShownCar();
    prefkeys::writeHandOver({.level = 6, .testLevel = -1, .vehicle = chosenCar(), .testVehicle = -1});
    requestScene("ParkingLevelMenu");
}

// Relies on trackToLoad, which watchRewardedAdForTestTrack sets before the video.
void MainMenuController::loadTestTrack() {
    if (!beginLoad()) return;
    prefkeys::writeHandOver({.testLevel = trackToLoad, .vehicle = chosenCar(), .testVehicle = -1});
    requestScene("Game");
}

void MainMenuController::loadTestCar() {
    if (!beginLoad()) return;
    prefkeys::writeHandOver({.level = 1, .testLevel = -1, .testVehicle = shownCar()});
    requestScene("Game");
}

void MainMenuController::watchRewardedAdForTestCar() { invoke(&MainMenuController::watchRewardedAdForTestCarDelayed, 0.2f); }

// The car index is read when the delay ends, not when the button is tapped.
void MainMenuController::watchRewardedAdForTestCarDelayed() {
    if (PrimaryAds::ins) PrimaryAds::ins->UserChoseToWatchAd("Test_Car", shownCar());
}

void MainMenuController::watchRewardedAdForTestTrack(int id) {
    // Stored in a member because the delayed call takes no argument.
    trackToLoad = id;
    prefkeys::writeHandOver({.testLevel = id, .vehicle = chosenCar(), .testVehicle = -1});  // as loadTestTrack
    hideTrackWindow();
    invoke(&MainMenuController::watchRewardedAdForTestTrackDelayed, 0.2f);
}

void MainMenuController::watchRewardedAdForTestTrackDelayed() {
    if (PrimaryAds::ins) PrimaryAds::ins->UserChoseToWatchAd("Test_Track", trackToLoad);
}

// The reward argument is ignored: the type held by PrimaryAds decides which launch follows, and
// other types start nothing.
void MainMenuController::OnUserEarnedReward(const ads::Reward&) {
    const PrimaryAds* ads = PrimaryAds::ins;
    if (!ads) return;
    if (ads->rewardType == "Test_Track") invoke(&MainMenuController::loadTestTrack, 0.2f);
    else if (ads->rewardType == "Test_Car") invoke(&MainMenuController::loadTestCar, 0.2f);
}

}  // namespace cs
