// The parking operations of Game: preparing the mission the menu chose, the questions the flow
// asks about it, and what a completed mission unlocks.

#include <algorithm>
#include <string>

#include "core/foundation/Log.h"
#include "core/prefs/PreferenceStore.h"
#include "core/scene/SceneObject.h"
#include "core/ui/Text.h"
#include "flow/GameManager.h"
#include "flow/PrefKeys.h"
#include "level/Game.h"
#include "level/ParkingLot.h"

namespace cs {

void Game::initParkingLot(SceneObject& t) {
    currentParkingLevelIndex = Prefs::getInt(prefkeys::kCurrentLevelIndex, 1);
    parkingLots.clear();
    for (ParkingLot* lot : t.getComponentsInChildren<ParkingLot>(true)) parkingLots.emplace_back(lot);
    const int count = static_cast<int>(parkingLots.size());
    // A stored number past the lots would leave every lot off and the car without a start, so
    // the nearest mission is played instead.
    if (count > 0 && (currentParkingLevelIndex < 1 || currentParkingLevelIndex > count)) {
        const int played = std::clamp(currentParkingLevelIndex, 1, count);
        Log::warning("Game", "parking mission " + std::to_string(currentParkingLevelIndex) + " does not exist (" +
                                 std::to_string(count) + " missions); playing mission " + std::to_string(played));
        currentParkingLevelIndex = played;
    }
    for (int i = 1; i <= count; ++i)
        if (ParkingLot* lot = parkingLots[static_cast<size_t>(i - 1)].get()) lot->object().setActive(i == currentParkingLevelIndex);
}

int Game::getCurrentParkingLevelIndex() const { return bParkingMission ? currentParkingLevelIndex : -1; }

int Game::getParkingLevelCount() const { return bParkingMission ? static_cast<int>(parkingLots.size()) : -1; }

bool Game::nextParkingLevelAvailabile() const {
    return bParkingMission && currentParkingLevelIndex < static_cast<int>(parkingLots.size());
}

int Game::getNextParkingLevel() const { return bParkingMission ? currentParkingLevelIndex + 1 : -1; }

void Game::showMissionPanels() {
    SceneObject* mission = dashBoard ? dashBoard->find("MissionPanel") : nullptr;
    SceneObject* goal = dashBoard ? dashBoard->find("GoalPanel") : nullptr;
    for (SceneObject* panel : {mission, goal})
        if (panel) panel->setActive(bParkingMission);
    if (!bParkingMission) return;
    // The level number is the parking level's own ("L: 6"), the same for every mission: the
    // mission's number says which one this is.
    if (mission) {
        SceneObject* label = mission->find("MissionText");
        if (Text* t = label ? label->getComponent<Text>() : nullptr) t->setText(std::to_string(currentParkingLevelIndex));
        if (SceneObject* gmCanvas = GameManager::ins ? GameManager::ins->getCanvas() : nullptr)
            for (const char* name : {"LevelText", "LevelTextBg"})
                if (SceneObject* o = gmCanvas->find(name)) o->setActive(false);
    }
}

void Game::recordParkingSuccess() {
    if (!bParkingMission || !GameManager::ins || GameManager::ins->gameState != GameState::LevelCompleted) return;
    // The last mission unlocks one past the last lot; the selection has no button for it. The
    // unlock and the stars in one commit: a kill between them must not open the next lot with this
    // one still unstarred.
    auto success = Prefs::transaction();
    Prefs::setInt(prefkeys::levelUnlocked(currentParkingLevelIndex + 1), 1);
    Prefs::save();
    Prefs::setInt(prefkeys::levelStars(currentParkingLevelIndex), 3);
    Prefs::save();
}

}  // namespace cs
