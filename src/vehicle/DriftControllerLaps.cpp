// The car's answer to the track triggers. The finish line counts a lap once the car has driven
// nearly the whole route (up to three markers missed), pays a new best lap, and after the last lap
// ends the race with the placement against the opponent; the exit of a free ride ends the ride. An
// opponent's crossings go to its own driver, which counts its laps itself.

#include <string>

#include "ai/AICar.h"
#include "core/physics/Collider.h"
#include "core/prefs/PreferenceStore.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"
#include "core/ui/Text.h"
#include "flow/GameManager.h"
#include "flow/PrefKeys.h"
#include "level/Game.h"
#include "level/Level.h"
#include "level/Timer.h"
#include "vehicle/DriftController.h"

namespace cs {

void DriftController::OnTriggerEnter(Collider& other) {
    if (!initialized) return;
    const std::string& name = other.object().name();
    const bool freeRide = Game::ins && Game::ins->getLevel() && Game::ins->getLevel()->freeRide;
    if (!bAICar && freeRide && name.find(kTrackExit) != std::string::npos) {
        OnTrackExit();
        return;
    }
    if (name.find(kTrackFinish) == std::string::npos) return;
    if (bAICar) {
        if (AICar* driver = aiCar.get()) driver->OnTrackFinish();
    } else {
        OnTrackFinish();
    }
}

void DriftController::OnTrackFinish() {
    GameManager* gm = GameManager::ins;
    Game* game = Game::ins;
    if (gm && (gm->gameState == GameState::LevelCompletedAnimation || gm->gameState == GameState::LevelCompleted)) return;
    if (checkPointsCompleted < totalCheckPoints - 3 || trackCompleted) return;

    lapsCompleted += 1;
    if (lapsText) lapsText->setText(std::to_string(lapsCompleted) + "/" + std::to_string(totalLaps));
    if (game) game->setPlayerLapTime(lapsCompleted, Timer::getTimeSpanString(lapTime));
    nextNodeTime = 0;

    // Strictly faster: a lap that only equals the best is not a new one. A lap that is not a new
    // best keeps its clock running, so the next lap's time includes it.
    const bool newBest = bestLap == 0 || lapTime < bestLap;
    // A new best time and the ghost of the lap that set it reach the disk in one commit.
    PreferenceTransaction lapRecord(Prefs::store());
    if (newBest) {
        hideWrongDirSign();
        if (gm) {
            gm->addEarnedMoney(kBestLapMoney);
            gm->updateEarnedTextAnimated();
        }
        if (game) {
            game->showFeedbackMessage("NEW BEST TIME! +" + std::to_string(kBestLapMoney), kFinishMessageSeconds, true);
            Prefs::setFloat(prefkeys::bestLap(game->getLevelName()), lapTime);
            Prefs::save();
        }
        bestLap = lapTime;
        lapTime = 0;
    }
    onPlayerLap.invoke();
    lapRecord.commit();

    if (lapsCompleted < totalLaps) {
        currentNode = firstNode;
        checkPointsCompleted = 1;
        return;
    }

    trackCompleted = true;
    levelCompletedBrakeTime = Time::time() + kFinishBrakeSeconds;
    if (Timer::ins) Timer::ins->stopTimer();
    if (gm) gm->OnLevelCompletedAnimation();

    // The race is decided now, by the laps the opponent has completed: finishing its last lap a
    // moment earlier still puts it first.
    const DriftController* rival = game ? game->getAICar() : nullptr;
    const bool first = !rival || rival->lapsCompleted < totalLaps;
    const int prize = first ? kFirstPlaceMoney : kSecondPlaceMoney;
    std::string message = (first ? "1ST +" : "2ND +") + std::to_string(prize);
    if (gm) {
        gm->addEarnedMoney(prize);
        gm->updateEarnedTextAnimated();
    }
    if (newBest) message = "NEW BEST TIME! +" + std::to_string(kBestLapMoney) + "\n" + message;
    if (game) game->showFeedbackMessage(message, kFinishMessageSeconds, true);
}

void DriftController::OnTrackExit() {
    if (trackCompleted) return;  // the exit trigger may be entered by several of the car's colliders
    trackCompleted = true;
    if (Timer::ins) Timer::ins->stopTimer();
    if (GameManager::ins) GameManager::ins->OnLevelCompletedAnimation();
}

}  // namespace cs
