// The garage's ways out: each launch writes its hand-over keys, saves, and only then asks for the
// next scene; test drives are first paid for with a rewarded video.

#include "core/ads/AdNetwork.h"
#include "core/foundation/Log.h"
#include "core/prefs/PreferenceStore.h"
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

void saveShownCar() {
    VehicleSelectController* vs = VehicleSelectController::ins;
    if (CarSetup* car = vs ? vs->getCurrentVehicleSetup() : nullptr) {
        car->saveColors();
        car->saveCamberValue();
    }
}

int chosenCar() { return VehicleSelectController::ins ? VehicleSelectController::ins->selectedVehicleIndex : 0; }
int shownCar() { return VehicleSelectController::ins ? VehicleSelectController::ins->currentVehicleIndex : 0; }

}  // namespace

bool MainMenuController::beginLoad() {
    if (loading) return false;
    loading = true;
    setWindow(loadingWindow, true);
    return true;
}

void MainMenuController::requestScene(const char* name) {
    loadFrame_ = Time::frameCount();
    if (SceneManager* m = scene().manager()) m->loadScene(name);
}

void MainMenuController::loadTrack(int trackId) {
    if (!beginLoad()) return;
    saveShownCar();
    Prefs::setInt(prefkeys::kCurrentLevel, trackId);
    Prefs::setInt(prefkeys::kCurrentTestLevel, -1);
    Prefs::setInt(prefkeys::kSelectedVehicle, chosenCar());
    Prefs::setInt(prefkeys::kSelectedTestVehicle, -1);
    Prefs::save();
    requestScene("Game");
}

void MainMenuController::loadParkingLevelSelect() {
    if (!beginLoad()) return;
    saveShownCar();
    Prefs::setInt(prefkeys::kCurrentLevel, 6);
    Prefs::setInt(prefkeys::kCurrentTestLevel, -1);
    Prefs::setInt(prefkeys::kSelectedVehicle, chosenCar());
    Prefs::setInt(prefkeys::kSelectedTestVehicle, -1);
    Prefs::save();
    requestScene("ParkingLevelMenu");
}

void MainMenuController::loadTestTrack() {
    if (!beginLoad()) return;
    // The hand-over's keys in one commit: a kill between them must not leave a test track with
    // the test car of an earlier drive.
    auto handOver = Prefs::transaction();
    Prefs::setInt(prefkeys::kCurrentTestLevel, trackToLoad);
    Prefs::save();
    Prefs::setInt(prefkeys::kSelectedVehicle, chosenCar());
    Prefs::save();
    Prefs::setInt(prefkeys::kSelectedTestVehicle, -1);
    Prefs::save();
    requestScene("Game");
}

void MainMenuController::loadTestCar() {
    if (!beginLoad()) return;
    Prefs::setInt(prefkeys::kSelectedTestVehicle, shownCar());
    Prefs::setInt(prefkeys::kCurrentLevel, 1);
    Prefs::setInt(prefkeys::kCurrentTestLevel, -1);
    Prefs::save();
    requestScene("Game");
}

void MainMenuController::watchRewardedAdForTestCar() { invoke(&MainMenuController::watchRewardedAdForTestCarDelayed, 0.2f); }

void MainMenuController::watchRewardedAdForTestCarDelayed() {
    if (PrimaryAds::ins) PrimaryAds::ins->UserChoseToWatchAd("Test_Car", shownCar());
}

void MainMenuController::watchRewardedAdForTestTrack(int id) {
    trackToLoad = id;
    auto handOver = Prefs::transaction();  // the three keys together, as in loadTestTrack
    Prefs::setInt(prefkeys::kCurrentTestLevel, id);
    Prefs::save();
    Prefs::setInt(prefkeys::kSelectedVehicle, chosenCar());
    Prefs::save();
    Prefs::setInt(prefkeys::kSelectedTestVehicle, -1);
    Prefs::save();
    hideTrackWindow();
    invoke(&MainMenuController::watchRewardedAdForTestTrackDelayed, 0.2f);
}

void MainMenuController::watchRewardedAdForTestTrackDelayed() {
    if (PrimaryAds::ins) PrimaryAds::ins->UserChoseToWatchAd("Test_Track", trackToLoad);
}

void MainMenuController::OnUserEarnedReward(const ads::Reward&) {
    const PrimaryAds* ads = PrimaryAds::ins;
    if (!ads) return;
    if (ads->rewardType == "Test_Track") invoke(&MainMenuController::loadTestTrack, 0.2f);
    else if (ads->rewardType == "Test_Car") invoke(&MainMenuController::loadTestCar, 0.2f);
}

}  // namespace cs
