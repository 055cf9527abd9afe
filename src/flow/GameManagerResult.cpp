// The level end card's result (the place and the gap after a race, the stars after a parking
// mission, the failed title by kind of level), its NEXT TRACK, and the in-game restart's question.

#include <algorithm>
#include <string>
#include <vector>

#include "core/prefs/PreferenceStore.h"
#include "core/scene/SceneManager.h"
#include "core/scene/Time.h"
#include "core/ui/Image.h"
#include "core/ui/RectTransform.h"
#include "core/ui/Text.h"
#include "flow/AdHooks.h"
#include "flow/GameManager.h"
#include "flow/LevelHooks.h"
#include "flow/PrefKeys.h"
#include "flow/Wallet.h"

namespace cs {

namespace {

const Color kGold{1.0f, 0.784f, 0.239f, 1};
const Color kSecond{1.0f, 0.5f, 0.45f, 1};
const Color kStarOff{1, 1, 1, 0.18f};

}  // namespace

std::string GameManager::failedTitle() const {
    const RunningLevel* game = RunningLevel::current;
    if (!game || game->isParkingMission()) return "PARKING FAILED";
    return game->isFreeRide() ? "RIDE FAILED" : "RACE FAILED";
}

void GameManager::showResult() {
    SceneObject* window = levelEndWindow.get();
    Text* line = textAt(window, "ResultText");
    if (!line) return;
    const RaceOutcome* standings = RaceOutcome::current;
    const bool race = standings && standings->finished();
    line->object().setActive(race);
    if (!race) return;
    // The title and the payout stay as they are; this line says plainly where the player came.
    line->setText(standings->finalResultText());
    line->setColor(standings->finalPlace() == 1 ? kGold : kSecond);
}

void GameManager::showStars() {
    SceneObject* stars = levelEndWindow ? levelEndWindow->find("Stars") : nullptr;
    if (!stars) return;
    const RunningLevel* game = RunningLevel::current;
    const bool parking = game && game->isParkingMission();
    stars->setActive(parking);
    if (!parking) return;
    // What the mission's record now holds, so the card and the mission selection agree.
    const int earned = Prefs::getInt(prefkeys::levelStars(game->getCurrentParkingLevelIndex()), 0);
    for (int i = 1; i <= 3; ++i) {
        SceneObject* star = stars->find(std::to_string(i));
        if (Image* image = star ? star->getComponent<Image>() : nullptr) image->color = i <= earned ? kGold : kStarOff;
    }
}

void GameManager::centreButtonRow() {
    SceneObject* window = levelEndWindow.get();
    if (!window) return;
    // Left to right; of each pair at most one is shown.
    const char* slots[][2] = {{"RetryButton", "RestartButton"}, {"MainMenuButton", nullptr}, {"NextLevelButton", "NextTrackButton"}};
    std::vector<RectTransform*> shown;
    RectTransform* menu = nullptr;
    RectTransform* left = nullptr;
    for (const auto& slot : slots)
        for (const char* name : slot) {
            SceneObject* o = name ? window->find(name) : nullptr;
            RectTransform* rt = o ? o->getComponent<RectTransform>() : nullptr;
            if (!rt) continue;
            if (std::string(name) == "MainMenuButton") menu = rt;
            if (std::string(name) == "RetryButton") left = rt;
            if (o->activeSelf()) shown.push_back(rt);
        }
    if (buttonSpacing_ <= 0 && menu && left) buttonSpacing_ = menu->anchoredPosition.x - left->anchoredPosition.x;
    if (buttonSpacing_ <= 0) return;
    const float middle = (static_cast<float>(shown.size()) - 1) / 2;
    for (size_t i = 0; i < shown.size(); ++i)
        shown[i]->anchoredPosition.x = (static_cast<float>(i) - middle) * buttonSpacing_;
}

int GameManager::nextTrack() const {
    const RunningLevel* game = RunningLevel::current;
    if (!game || game->isParkingMission()) return 0;
    // A test drive of a car that is not the player's own ends where it began.
    if (Prefs::getInt(prefkeys::kSelectedTestVehicle, -1) >= 0) return 0;
    const auto at = std::find(trackLevels.begin(), trackLevels.end(), game->getLevelToLoad());
    if (at == trackLevels.end()) return 0;
    const int xp = wallet::balance(wallet::Balance::XP);
    for (auto it = at + 1; it != trackLevels.end(); ++it) {
        if (std::find(parkingLevels.begin(), parkingLevels.end(), *it) != parkingLevels.end()) continue;
        const auto index = static_cast<size_t>(it - trackLevels.begin());
        const int needed = index < trackRequiredXP.size() ? trackRequiredXP[index] : 0;
        // The first track on is the next one; locked, there is no next track yet.
        return xp >= needed ? *it : 0;
    }
    return 0;
}

void GameManager::playNextTrack() {
    const int level = nextTrack();
    if (level <= 0) return;
    if (GameAds::current) GameAds::current->destroyBanner();
    // The same hand-over as the garage's track buttons, with the car already chosen.
    prefkeys::writeHandOver({.level = level, .testLevel = -1, .testVehicle = -1});
    currentLevel = level;
    reloadScene();
}

void GameManager::confirmRestartLevel() {
    // The level holds still while the player answers, as it does behind the pause window.
    const bool live = gameState == GameState::StartRunning || gameState == GameState::Countdown ||
                      gameState == GameState::Running;
    if (live && !restartPaused_) {
        previousState = gameState;
        gameState = GameState::Paused;
        Time::setTimeScale(0);
        restartPaused_ = true;
    }
    const bool parking = RunningLevel::current && RunningLevel::current->isParkingMission();
    showConfirmationDialog(parking ? "RESTART THIS MISSION?" : "RESTART THE RACE?",
                           [this] {
                               closeConfirmationDialog();
                               restartPaused_ = false;
                               Time::setTimeScale(1);
                               restartLevel();
                           },
                           [this] {
                               closeConfirmationDialog();
                               if (restartPaused_) {
                                   restartPaused_ = false;
                                   gameState = previousState;
                                   Time::setTimeScale(1);
                               }
                           });
}

}  // namespace cs
