/*
 * While a GameManager exists, polls three keys each frame and jumps straight to the end of a lap
 * or level.
 */
#include "harness/DevShortcuts.h"

#include "core/foundation/Log.h"
#include "core/input/Input.h"
#include "core/scene/ComponentType.h"
#include "flow/GameManager.h"
#include "level/Game.h"
#include "vehicle/DriftController.h"

namespace cs {

void DevShortcuts::OnFrame() {
    GameManager* gm = GameManager::ins;
    if (!gm) return;
    if (Input::getKeyDown(Key::C)) {
        Log::info("Dev", "completing the level (developer key)");
        gm->OnLevelCompletedAnimation();
    }
    DriftController* car = Game::ins ? Game::ins->getPlayerCar() : nullptr;
    if (car && Input::getKeyDown(Key::L)) {
        Log::info("Dev", "finishing the lap (developer key)");
        // The checkpoint count is filled first, so that OnTrackFinish finds a route with no
        // checkpoint left to pass.
        car->checkPointsCompleted = car->totalCheckPoints;
        car->OnTrackFinish();
    }
    if (Input::getKeyDown(Key::F)) {
        Log::info("Dev", "failing the level (developer key)");
        gm->OnLevelFailedAnimation();
    }
}

void registerDevShortcuts() {
    ComponentRegistry& r = ComponentRegistry::instance();
    // A second call leaves the existing entry alone.
    if (!r.find("DevShortcuts")) r.add<DevShortcuts>("DevShortcuts");
}

}  // namespace cs
