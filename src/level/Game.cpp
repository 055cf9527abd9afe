/*
 * Sets up a playable level and carries it from loading to the reward. On creation it picks a level
 * number, copies that template into the scene and puts the cars on the copy's spawn points; on
 * start it dresses the opponent and hides the race displays. OnFrame then waits for a tap to begin
 * the countdown, and OnGameStarted brings the displays up. OnLevelCleared stores the coins and the
 * next level number, which buildLevel reads when a level is next built. Queries about the level go
 * through getLevel, which reads the template and not the copy.
 */
#include "level/Game.h"

#include <algorithm>

#include "core/foundation/Log.h"
#include "core/foundation/Random.h"
#include "core/input/Input.h"
#include "core/prefs/PreferenceStore.h"
#include "camera/HelicopterCamera.h"
#include "core/render/Camera.h"
#include "core/scene/Scene.h"
#include "core/ui/Text.h"
#include "core/ui/UiSystem.h"
#include "flow/GameManager.h"
#include "flow/PrefKeys.h"
#include "garage/CarSetup.h"
#include "level/Level.h"
#include "level/ParkingLot.h"
#include "level/TimedLabel.h"
#include "level/Timer.h"
#include "services/PrimaryAds.h"
#include "settings/SettingsManager.h"
#include "vehicle/DriftController.h"
#include "level/SpawnPoint.h"

namespace cs {

void Game::describe(Fields<Game>& f) {
    f.add("Cars", &Game::Cars);
    f.add("levelTemplates", &Game::levelTemplates);
    f.add("vehicleCanvas", &Game::vehicleCanvas);
}

// ---------------------------------------------------------------------------------------------
// Creation

void Game::OnCreate() {
    // The object publishes itself before anything is built, so code that runs while the level and
    // the cars are being instantiated can already reach it.
    ins = this;
    RunningLevel::current = this;
    AILevelSource::current = this;
    LevelWeather::current = this;
    FeedbackMessages::current = this;
    PlayerCarPosition::current = this;
    // The level must come first: placeCars looks for the spawn points it brings and asks
    // isFreeRide, which depends on levelToLoad.
    buildLevel();
    // Set before placeCars, which puts it back to 0 on a free ride.
    AICarCount = 1;
    aiCars.clear();
    placeCars();
}

void Game::OnDestroy() {
    // Each pointer is cleared only while it still names this object, so a Game created before this
    // one is destroyed keeps its own registration.
    if (ins == this) ins = nullptr;
    if (RunningLevel::current == this) RunningLevel::current = nullptr;
    if (AILevelSource::current == this) AILevelSource::current = nullptr;
    if (LevelWeather::current == this) LevelWeather::current = nullptr;
    if (FeedbackMessages::current == this) FeedbackMessages::current = nullptr;
    if (PlayerCarPosition::current == this) PlayerCarPosition::current = nullptr;
}

// Turns the stored progress into a template index and builds that level. The number passes through
// three stages: the wanted level, a random level in its place once the list is finished, and a
// final clamp to the templates that exist. An empty list or a missing template leaves builtLevel
// unset.
void Game::buildLevel() {
    if (levelTemplates.empty()) {
        Log::error("Game", object().path() + " [Game].levelTemplates: no level templates; nothing to build");
        return;
    }
    GameManager* gm = GameManager::ins;
    const int count = static_cast<int>(levelTemplates.size());
    // The manager's number wins over the stored one, and a test level of 0 or more wins over both.
    int n = gm ? gm->currentLevel : Prefs::getInt(prefkeys::kCurrentLevel, 1);
    const int test = Prefs::getInt(prefkeys::kCurrentTestLevel, -1);
    if (test >= 0) n = test;

    if (n > count) {
        // Past the last level the game plays its random levels ("PlayRandomLevel"); without one the
        // stored number names no level, and the last one is played instead: say so, as for 0.
        if (Prefs::getInt(prefkeys::kPlayRandomLevel, 0) <= 0)
            Log::warning("Game", "level " + std::to_string(n) + " does not exist (" + std::to_string(count) +
                                     " levels); playing level " + std::to_string(count));
        // With 30 levels, a stored 31 becomes 30 here while the random level number is left in
        // place for the step below.
        n = count;
        if (gm) gm->setCurrentLevel(n);
    } else {
        // A number inside the list cancels any random level left from earlier, so the test further
        // down picks n itself.
        Prefs::setInt(prefkeys::kPlayRandomLevel, 0);
        Prefs::save();
    }
    levelToLoad = n;
    const int random = Prefs::getInt(prefkeys::kPlayRandomLevel, 0);
    if (random > 0) {
        levelToLoad = random;
        // The label shows the capped number with a plus sign, such as "L: 30+", and not the number
        // of the random level being played.
        SceneObject* levelText = gm && gm->getCanvas() ? gm->getCanvas()->find("LevelText") : nullptr;
        if (Text* label = levelText ? levelText->getComponent<Text>() : nullptr) label->setText("L: " + std::to_string(n) + "+");
    }
    // A stored number must name a template that exists; level numbers start at 1.
    if (levelToLoad < 1 || levelToLoad > count) {
        Log::warning("Game", "level " + std::to_string(levelToLoad) + " does not exist (" + std::to_string(count) +
                                 " levels); playing level " + std::to_string(std::clamp(levelToLoad, 1, count)));
        // This also catches a random number saved when there were more levels: 23 with 20
        // templates becomes 20. The list is not empty at this point, so the range is valid.
        levelToLoad = std::clamp(levelToLoad, 1, count);
    }
    Log::info("Game", "Playing level: " + std::to_string(levelToLoad));

    // Level numbers start at 1 and the list at 0.
    SceneObject* t = levelTemplates[static_cast<size_t>(levelToLoad - 1)].get();
    if (!t) {
        Log::error("Game", "level template " + std::to_string(levelToLoad) + " is missing");
        return;
    }
    builtLevel = &scene().instantiate(*t, t->transform().localPosition(), t->transform().localRotation());
    builtLevel->setActive(true);  // a template kept inactive in the scene still builds a live level
    // A level with parking lots anywhere below it (inactive ones count) is a parking mission.
    bParkingMission = !builtLevel->getComponentsInChildren<ParkingLot>(true).empty();
    if (bParkingMission) initParkingLot(*builtLevel);
}

// Puts the player on a randomly drawn spawn point, aims the camera at that car and, unless the
// level is a free ride, places one opponent. It returns early when spawn points or car templates
// are missing, so playerCar and aiCar may both be empty afterwards and callers have to check them.
void Game::placeCars() {
    std::vector<SpawnPoint*> spawns = scene().findObjectsOfType<SpawnPoint>();
    if (spawns.empty()) {
        Log::error("Game", "level " + std::to_string(levelToLoad) + " has no active spawn point; no car is placed");
        return;
    }
    if (Cars.empty()) {
        Log::error("Game", object().path() + " [Game].Cars: no car templates");
        return;
    }
    // The upper bound is exclusive, so the draw is a valid index: 0 or 1 with two spawn points.
    const int p = Random::range(0, static_cast<int>(spawns.size()));
    int c = prefkeys::carToDrive();
    if (c < 0 || c >= static_cast<int>(Cars.size())) {
        Log::warning("Game", "car " + std::to_string(c) + " does not exist; driving car 0");
        c = 0;
    }
    DriftController* carTemplate = Cars[static_cast<size_t>(c)].get();
    if (!carTemplate) return;

    Transform& start = spawns[static_cast<size_t>(p)]->transform();
    SceneObject& player = scene().instantiate(carTemplate->object(), start.position(), start.rotation());
    player.setActive(true);
    playerCar = player.getComponent<DriftController>();
    // The player and the opponent can be copies of the same template; this call and setAICar below
    // tell them apart.
    if (playerCar) playerCar->setPlayerCar();

    // The camera object is found by its tag: its camera component may not have run its creation step yet.
    Camera* mainCamera = Camera::main(scene());
    std::vector<SceneObject*> tagged = scene().findObjectsWithTag("MainCamera");
    SceneObject* camObject = mainCamera ? &mainCamera->object() : (tagged.empty() ? nullptr : tagged.front());
    if (SceneObject* cam = camObject) {
        // The camera starts 2 m above the spawn point, facing the way the car does, instead of
        // wherever the scene left it.
        cam->transform().setPositionAndRotation(start.position() + Vec3{0, 2, 0}, start.rotation());
        if (HelicopterCamera* chase = cam->getComponent<HelicopterCamera>()) {
            chase->setCameraTargets(player);
            chase->startDistance = kCameraStartDistance;
        }
    }

    // Leaving here keeps aiCars and aiCar empty, so getAICar's users must expect no opponent.
    if (isFreeRide()) {
        AICarCount = 0;
        return;
    }
    if (spawns.size() < 2) {
        Log::error("Game", "level " + std::to_string(levelToLoad) + " needs two active spawn points for the opponent");
        return;
    }
    // Differs from p in every case: 0 gives 1, and anything else gives 0. With three spawn points
    // and p = 2, the opponent stands on 0.
    const int q = p == 0 ? 1 : 0;
    Transform& second = spawns[static_cast<size_t>(q)]->transform();
    DriftController* opponentTemplate = carTemplate;
    // A negative number means the same car as the player. One past the end of the list, or naming
    // an empty slot, is logged and falls back to the player's car too.
    if (const Level* level = getLevel(); level && level->opponentCar >= 0) {
        if (level->opponentCar < static_cast<int>(Cars.size()) && Cars[static_cast<size_t>(level->opponentCar)])
            opponentTemplate = Cars[static_cast<size_t>(level->opponentCar)].get();
        else
            Log::error("Game", level->object().path() + " [Level].opponentCar: " + std::to_string(level->opponentCar) +
                                   " is not a car (-1 for the player's, or 0.." + std::to_string(Cars.size() - 1) + "); the opponent drives the player's car");
    }
    SceneObject& opponent = scene().instantiate(opponentTemplate->object(), second.position(), second.rotation());
    opponent.setActive(true);
    if (DriftController* ai = opponent.getComponent<DriftController>()) {
        ai->setAICar();
        // Only a copy that has a DriftController is listed, so aiCar below is either a real
        // opponent or empty.
        aiCars.emplace_back(ai);
    }
    aiCar = aiCars.empty() ? Ref<DriftController>() : aiCars.front();
}

// ---------------------------------------------------------------------------------------------
// Start

void Game::OnStart() {
    if (PrimaryAds::ins) PrimaryAds::ins->destroyBanner();
    if (GameManager::ins) GameManager::ins->OnGameStartRunning();
    const Level* level = getLevel();
    // Alpha works as a switch: 0, also the value used without a level, leaves the random paint,
    // and anything above it applies the fixed colour fully opaque.
    const Color paint = level ? level->opponentPaint : Color{0, 0, 0, 0};
    const bool paintOk = paint.r >= 0 && paint.r <= 1 && paint.g >= 0 && paint.g <= 1 && paint.b >= 0 && paint.b <= 1 && paint.a >= 0 && paint.a <= 1;
    // The level is not null in here, because the default paint used without one passes the check.
    if (!paintOk)
        Log::error("Game", level->object().path() + " [Level].opponentPaint: each channel must be 0..1; the opponent gets random paint");
    for (const Ref<DriftController>& ai : aiCars)
        if (ai)
            if (CarSetup* setup = ai->getComponentInChildren<CarSetup>(true)) {
                // Random visuals first in any case, so a seeded run draws the same numbers after them.
                setup->randomizeVisuals();
                if (paintOk && paint.a > 0) {
                    setup->setBodyColor({paint.r, paint.g, paint.b, 1}, 0.85f, -1);
                    // The second colour is the first darkened to 85%: a red of 0.8 becomes 0.68.
                    setup->setBodyColor2({paint.r * 0.85f, paint.g * 0.85f, paint.b * 0.85f, 1});
                }
            }
    collectShopItems();

    SceneObject* hud = scene().find("Canvas");
    // The display objects are looked up by name, and any that is absent stays null and is skipped
    // from here on.
    dashBoard = hud ? hud->find("Dashboard") : nullptr;
    if (dashBoard) {
        speedPanel = dashBoard->find("SpeedPanel");
        lapsPanel = dashBoard->find("LapsPanel");
        timerPanel = dashBoard->find("TimerPanel");
        moneyPanel = dashBoard->find("MoneyPanel");
        // Hidden until OnGameStarted turns them on again, so they do not show while the game waits
        // for the tap.
        for (SceneObject* panel : {speedPanel.get(), lapsPanel.get(), timerPanel.get(), moneyPanel.get()})
            if (panel) panel->setActive(false);
    }
    showMissionPanels();
    placement = hud ? hud->find("Placement") : nullptr;
    if (placement) {
        if (SceneObject* row = placement->find("1")) row->setActive(false);
        if (SceneObject* row = placement->find("2")) row->setActive(false);
    }
    if (SceneObject* fb = hud ? hud->find("FeedbackText") : nullptr) {
        feedbackText = fb->getComponent<Text>();
        fb->setActive(false);
    }
    // The prompt is shown and the countdown's background hidden; OnFrame hides the prompt again
    // once the tap has been accepted.
    if (GameManager::ins && GameManager::ins->getCanvas()) {
        SceneObject* gmCanvas = GameManager::ins->getCanvas();
        if (SceneObject* bg = gmCanvas->find("CountdownTextBg")) bg->setActive(false);
        if (SceneObject* prompt = gmCanvas->find("StartTextBg")) prompt->setActive(true);
    }
    if (SettingsManager::ins) SettingsManager::ins->setShadowDistance(40);
}

// ---------------------------------------------------------------------------------------------
// The first tap starts the countdown

void Game::OnFrame() {
    // Handled before the state check, so the camera can be changed before, during and after the
    // race.
    if (cameraButtonPressed()) nextCamera();
    GameManager* gm = GameManager::ins;
    if (!gm || gm->gameState != GameState::StartRunning) return;
    // The flags describe this frame's touch only and are cleared before the test for no touch, so
    // an old value cannot linger.
    tapBegan = tapMoved = tapEnded = false;
    if (Input::touchCount() == 0) return;
    const Touch& touch = Input::getTouch(0);
    // Only a touch that has just begun gets past this switch; a finger held, moved or lifted
    // returns, so one tap is taken as a start signal once.
    switch (touch.phase) {
        case TouchPhase::Began: tapBegan = true; break;
        case TouchPhase::Moved: tapMoved = true; return;
        case TouchPhase::Ended:
        case TouchPhase::Canceled: tapEnded = true; return;
        case TouchPhase::Stationary: return;
    }
    // A tap on a button of the interface is the button's, not the start signal.
    const UiSystem* ui = scene().findSystem<UiSystem>();
    if (ui && ui->isPointerOverUi(touch.position)) return;
    if (gm->gameState == GameState::StartRunning) gm->OnCountdown();
    if (SceneObject* prompt = gm->getCanvas() ? gm->getCanvas()->find("StartTextBg") : nullptr) prompt->setActive(false);
}

// Switches the display from waiting to racing: old lap rows are hidden, the panels appear and the
// clocks start.
void Game::OnGameStarted() {
    if (placement) {
        if (SceneObject* row = placement->find("1")) row->setActive(false);
        if (SceneObject* row = placement->find("2")) row->setActive(false);
    }
    for (SceneObject* panel : {speedPanel.get(), lapsPanel.get(), timerPanel.get(), moneyPanel.get()})
        if (panel) panel->setActive(true);
    // A mission has no laps: its number and goal stand where the lap count would.
    if (bParkingMission && lapsPanel) lapsPanel->setActive(false);
    if (Timer::ins) Timer::ins->startTimer();
    // The lap clock is zeroed together with the timer's start, so time spent waiting on the grid
    // is not part of the first lap.
    if (playerCar) playerCar->lapTime = 0;
}

// The row is found by using the lap number as its name, so lap 2 fills the row "2". A lap without
// a row of its own is dropped silently.
void Game::setPlayerLapTime(int lap, const std::string& lapText) {
    SceneObject* row = placement ? placement->find(std::to_string(lap)) : nullptr;
    if (!row) return;
    row->setActive(true);
    SceneObject* label = row->find("Text");
    if (Text* t = label ? label->getComponent<Text>() : nullptr) t->setText(lapText);
}

void Game::showFeedbackMessage(const std::string& msg, float duration, bool animation) {
    if (!feedbackText) return;
    // The text and duration are set before the object is activated, so a hidden label reappears
    // with the new message and not the last one.
    feedbackText->setText(msg);
    if (TimedLabel* animator = feedbackText->getComponent<TimedLabel>()) animator->setDuration(duration, animation);
    feedbackText->object().setActive(true);
}

// Hides the touch controls by name; a canvas that lacks some of them is fine.
void Game::hideDrivingControls() {
    if (!vehicleCanvas) return;
    for (const char* name : {"Accelerate", "Decelerate", "HandBrake", "LeftButton", "RightButton"})
        if (SceneObject* control = vehicleCanvas->find(name)) control->setActive(false);
}

void Game::OnLevelCompleted() {
    hideDrivingControls();
    recordParkingSuccess();
}
void Game::OnLevelFailed() { hideDrivingControls(); }

// ---------------------------------------------------------------------------------------------
// Queries

Level* Game::getLevel() const {
    // levelToLoad is checked again here because the template list may be empty, in which case
    // buildLevel returned before choosing a number.
    if (levelToLoad < 1 || levelToLoad > static_cast<int>(levelTemplates.size())) return nullptr;
    SceneObject* t = levelTemplates[static_cast<size_t>(levelToLoad - 1)].get();
    // This is the template's component, so a value changed through it, such as the lap count, is
    // what later queries return, while the built copy keeps what it was created with.
    return t ? t->getComponent<Level>() : nullptr;
}

std::optional<AIDriverTune> Game::aiDriverTune() const {
    const Level* level = getLevel();
    // No level gives no tune at all, which leaves the choice of a fallback to the caller.
    if (!level) return std::nullopt;
    return AIDriverTune{level->nextNodeThreshold, level->recklessness, level->bendThrottleFrom};
}

std::optional<Vec3> Game::playerCarPosition() const {
    const DriftController* player = getPlayerCar();
    if (!player) return std::nullopt;
    return player->transform().position();
}

// Without a level these queries answer with neutral values: one lap, an empty name, no XP and not
// a free ride.
int Game::getLevelLapCount() const { return getLevel() ? getLevel()->lapCount : 1; }
std::string Game::getLevelName() const { return getLevel() ? getLevel()->levelName : std::string(); }
int Game::getLevelXP() const { return getLevel() ? getLevel()->levelXP : 0; }
bool Game::isFreeRide() const { return getLevel() && getLevel()->freeRide; }
bool Game::gameRunning() const { return GameManager::ins && GameManager::ins->gameState == GameState::Running; }

void Game::nextCamera() {
    Camera* cam = Camera::main(scene());
    if (HelicopterCamera* chase = cam ? cam->getComponent<HelicopterCamera>() : nullptr) chase->nextCamera();
}

bool Game::cameraButtonPressed() {
    // The camera action's key and pad button (V and North unless remapped); C belongs to the
    // developer shortcuts.
    return Input::getActionDown("Camera");
}

// ---------------------------------------------------------------------------------------------
// Level progression

void Game::OnLevelCleared(int earnedCoinsAmount) {
    GameManager* gm = GameManager::ins;
    if (!gm) return;
    // The coins and the progress in one commit: a kill between them must not pay the level's coins
    // and leave it to be cleared (and paid) again.
    auto deal = Prefs::transaction();
    gm->addCoins(earnedCoinsAmount);
    gm->saveCoins();
    gm->addEarnedCoins(earnedCoinsAmount);
    const int count = static_cast<int>(levelTemplates.size());
    int next = gm->currentLevel + 1;
    // Past the last level the number is held at one above the count. With 30 levels, clearing 30
    // stores 31; buildLevel sees that as beyond the list, sets the current level to 30 and plays
    // the random one, and clearing that leads to 31 again.
    if (next > count) {
        initRandomLevel();
        next = count + 1;
    } else {
        Prefs::setInt(prefkeys::kPlayRandomLevel, 0);  // saved with the level progress, below
    }
    gm->setNextLevel(next);
    gm->saveLevelProgress();
    // Committed before the animation begins, so the reward does not depend on the animation being
    // watched to its end.
    deal.commit();
    gm->OnLevelCompletedAnimation();
}

void Game::initRandomLevel() {
    // Random levels walk upward in steps of 2 from a random start in 21..N-3. With fewer than 24
    // levels that range is empty (or past the last level), so the start is drawn from the levels
    // that exist instead: a random level must always be one that can be built.
    const int count = static_cast<int>(levelTemplates.size());
    if (count <= 0) return;
    auto randomStart = [count] {
        // The upper bounds are exclusive: 30 levels draw from 21 to 27, 24 levels give only 21,
        // and 20 levels draw from 1 to 20.
        return count - 3 >= 21 ? Random::range(21, count - 2) : Random::range(1, count + 1);
    };
    int r = Prefs::getInt(prefkeys::kLastRandomLevel, 0);
    if (r <= 0) {
        r = randomStart();
    } else {
        r += 2;
        // With 30 levels a walk from 23 goes on to 25, 27 and 29; the next step, 31, is above 29
        // and draws a new start.
        if (r > count - 1) r = randomStart();
    }
    r = std::clamp(r, 1, count);
    // Two keys hold the same number for different uses: this one remembers where the walk stands,
    // while the other makes buildLevel play a random level and is reset to 0 by ordinary levels.
    Prefs::setInt(prefkeys::kLastRandomLevel, r);
    Prefs::setInt(prefkeys::kPlayRandomLevel, r);
    Prefs::save();
}

}  // namespace cs
