#include "level/ParkChecker.h"

#include <algorithm>

#include "audio/SoundManager.h"
#include "core/foundation/Log.h"
#include "core/physics/Collider.h"
#include "core/physics/PhysicsTypes.h"
#include "core/scene/SceneObject.h"
#include "flow/GameManager.h"
#include "level/Game.h"
#include "services/PrimaryAds.h"

namespace cs {

void ParkChecker::OnTriggerEnter(Collider& other) {
    if (other.object().compareTag("ParkingSpot")) {
        if (parkingSpots == 0 && PrimaryAds::ins) PrimaryAds::ins->RequestBanner();
        ++parkingSpots;
    }
    if (parkingSpots < 0) {
        parkingSpots = 0;
        return;
    }
    parkingSpots = std::min(parkingSpots, kSpotsToPark);
    // Only an entry parks: a car already inside both volumes when the mission starts has to move.
    GameManager* gm = GameManager::ins;
    if (parkingSpots == kSpotsToPark && gm && gm->gameState == GameState::Running) {
        // "Level Completed" is logged once, by the flow, when the level end window opens.
        Log::info("Game", "Parked");
        gm->addEarnedMoney(kParkingMoney);
        gm->updateEarnedTextAnimated();
        gm->OnLevelCompletedAnimation();
    }
}

void ParkChecker::OnTriggerExit(Collider& other) {
    if (other.object().compareTag("ParkingSpot")) --parkingSpots;
    // An exit whose entry was not counted would give -1, and the next entry would then reach only
    // 0.
    parkingSpots = std::max(parkingSpots, 0);
}

void ParkChecker::OnCollisionEnter(const Collision& collision) {
    GameManager* gm = GameManager::ins;
    if (!gm || gm->gameState != GameState::Running) return;
    // Outside parking missions a collision ends nothing here.
    if (!Game::ins || !Game::ins->isParkingMission()) return;
    if (collision.object->compareTag("NoCrash")) return;
    Log::info("Game", "Parking crash against " + collision.object->path());
    if (SoundManager::ins) SoundManager::ins->playSound(SoundManager::ins->crashSound);
    gm->OnLevelFailedAnimation();
}

}  // namespace cs
