/*
 * Runs a gameplay level from the countdown to the end window, with its pause, shop and dialog
 * windows and the payout. gameState carries the flow: StartRunning, Countdown, Running, then an
 * animation state and, a second later, the final completed or failed state. Paused interrupts
 * this, and previousState holds the state to go back to. OnCreate looks the windows up by path
 * under the canvas, so it has to run before any of them is shown. The level, the race, the
 * settings and the ads are reached through `current` pointers that are checked for null before
 * use.
 */
#include "flow/GameManager.h"

#include "audio/SoundManager.h"
#include "core/foundation/Log.h"
#include "core/foundation/Random.h"
#include "core/platform/DeviceServices.h"
#include "core/prefs/PreferenceStore.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneManager.h"
#include "core/scene/Time.h"
#include "core/ui/Button.h"
#include "core/ui/Dialog.h"
#include "core/ui/Text.h"
#include "core/ui/UiSystem.h"
#include "flow/AdHooks.h"
#include "flow/BackNavigation.h"
#include "flow/LevelHooks.h"
#include "flow/PrefKeys.h"
#include "flow/SettingsHooks.h"

namespace cs {

namespace {
// The gameplay scene's dialogs carry their text and buttons on a panel image.
constexpr std::string_view kDialogPanel = "Image/";
}  // namespace

void GameManager::describe(Fields<GameManager>& f) {
    f.add("canvas", &GameManager::canvas);
    f.add("settingsWindow", &GameManager::settingsWindow);
    f.add("androidStoreLink", &GameManager::androidStoreLink);
    f.add("appleStoreLink", &GameManager::appleStoreLink);
    f.add("shareLink", &GameManager::shareLink);
    f.add("trackLevels", &GameManager::trackLevels);
    f.add("trackRequiredXP", &GameManager::trackRequiredXP);
    f.add("parkingLevels", &GameManager::parkingLevels);
}

// ---------------------------------------------------------------------------------------------
// Finding interface elements

SceneObject* GameManager::findUnderCanvas(const std::string& path) const {
    SceneObject* root = canvas.get();
    return root ? root->find(path) : nullptr;
}

// The root, the path and the component may each be missing; all three cases give nullptr, so
// callers need a single check and a scene may leave elements out.
Text* GameManager::textAt(SceneObject* root, const std::string& path) const {
    SceneObject* o = root ? root->find(path) : nullptr;
    return o ? o->getComponent<Text>() : nullptr;
}

Button* GameManager::buttonAt(SceneObject* root, const std::string& path) const {
    SceneObject* o = root ? root->find(path) : nullptr;
    return o ? o->getComponent<Button>() : nullptr;
}

void GameManager::setActiveAt(SceneObject* root, const std::string& path, bool active) const {
    if (SceneObject* o = root ? root->find(path) : nullptr) o->setActive(active);
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void GameManager::OnCreate() {
    ins = this;
    // The time scale outlives a scene. Without this, a level left from the pause window would
    // start again frozen at 0.
    Time::setTimeScale(1);
    Device::services().setKeepScreenAwake(true);
    Random::seedFromClock();

    userRatedGame = Prefs::getInt(prefkeys::kUserRatedGame, 0);

    // Only logged: the level goes on, and each lookup under the canvas then gives nullptr.
    if (!canvas) Log::error("Game", object().path() + " [GameManager].canvas: the interface root is not set");
    shopWindow = findUnderCanvas("ShopWindow");
    pauseWindow = findUnderCanvas("PauseWindow");
    if (pauseWindow) pauseWindow->setActive(false);
    levelEndWindow = findUnderCanvas("LevelEndWindow");
    if (levelEndWindow) levelEndWindow->setActive(false);
    confirmationDialog = findUnderCanvas("ConfirmationDialog");
    messageDialog = findUnderCanvas("MessageDialog");
    if (Button* close = buttonAt(messageDialog.get(), "Image/CloseButton"))
        close->onClick.addListener(*this, [this] { closeMessageDialog(); });

    updateCoinsText();
    earnedCoins = 0;
    earnedMoney = 0;
    previousEarnedMoney = 0;
    moneyAnimation = false;
    earnedShown_ = false;

    // nextLevel starts equal to the current level, so saveLevelProgress() writes the same number
    // back until nextLevel is changed.
    currentLevel = nextLevel = Prefs::getInt(prefkeys::kCurrentLevel, 1);
    if (Text* label = textAt(canvas.get(), "LevelText")) label->setText("L: " + std::to_string(currentLevel));

    vibration = Prefs::getInt(prefkeys::kVibration, 1);
    sounds = Prefs::getInt(prefkeys::kSound, 1);

    // These need the window references found above. They hide whatever the scene was stored with
    // open; closeShopWindow() hides the settings window too.
    closeConfirmationDialog();
    closeMessageDialog();
    closeShopWindow();
    closeLevelEndWindow();

    adsCounter = Prefs::getInt(prefkeys::kAdsCounter, 0);
    // The event and the handler list outlive this scene, so OnDestroy has to take both
    // registrations back, or they would call a destroyed manager.
    SettingsWindowHost::onQualityChanged.subscribe(this, &GameManager::OnQualityChanged);
    BackNavigation::add(this, [this] { return OnBack(); });
}

void GameManager::OnStart() {
    // The service is looked up once, here. One that publishes itself after this moment is not
    // subscribed to.
    if (GameAds* ads = GameAds::current)
        ads->userEarnedReward().subscribe(*this, [this] {
            if (GameAds::current) OnUserEarnedReward(GameAds::current->earnedReward());
        });
}

void GameManager::OnFrame() { BackNavigation::poll(); }

void GameManager::OnDestroy() {
    BackNavigation::remove(this);
    SettingsWindowHost::onQualityChanged.unsubscribeAll(*this);
    if (GameAds::current) GameAds::current->userEarnedReward().unsubscribeAll(*this);
    // The next scene's manager may already have put itself in ins, and that pointer must survive
    // this one's end.
    if (ins == this) ins = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Queries

bool GameManager::isLevelEnded() const {
    // The animation states count as ended as well, which closes the one-second gap before the
    // final state to a second ending.
    switch (gameState) {
        case GameState::LevelCompletedAnimation:
        case GameState::LevelCompleted:
        case GameState::LevelFailedAnimation:
        case GameState::LevelFailed: return true;
        default: return false;
    }
}

bool GameManager::IsPointerOverUIObject() const {
    const UiSystem* ui = scene().findSystem<UiSystem>();
    return ui && ui->isPointerOverUi();
}

void GameManager::setCurrentLevel(int level) {
    // Changes this run's number and its label only. Nothing is stored; saveLevelProgress() writes
    // nextLevel, not this value.
    currentLevel = level;
    if (Text* label = textAt(canvas.get(), "LevelText")) label->setText("L: " + std::to_string(level));
}

void GameManager::saveLevelProgress() {
    Prefs::setInt(prefkeys::kCurrentLevel, nextLevel);
    Prefs::save();
}

// ---------------------------------------------------------------------------------------------
// Flow

void GameManager::OnGameStartRunning() {
    gameState = GameState::StartRunning;
    previousState = GameState::StartRunning;
}

void GameManager::OnCountdown() {
    gameState = GameState::Countdown;
    const RunningLevel* game = RunningLevel::current;
    // The condition covers the whole `&&` expression: a parking mission or a free ride gets 0,
    // while a race, or a scene without a running level, gets 3.
    countDown = game && (game->isParkingMission() || game->isFreeRide()) ? 0 : 3;
    startSequence(countdownSequence());
}

// A count of 3 shows 3, 2 and 1 for a second each, and the game starts after 3.25 s. With a count
// of 0 the loop is skipped and it starts after 0.25 s. "GO!" stays for one more second while the
// game already runs.
Sequence GameManager::countdownSequence() {
    co_await wait(0.25f);
    SceneObject* bg = findUnderCanvas("CountdownTextBg");
    Text* label = textAt(bg, "CountdownText");
    if (bg) bg->setActive(true);
    if (label) label->setColor(Color{1, 1, 1, 1});
    while (countDown > 0) {
        if (label) label->setText(std::to_string(countDown));
        --countDown;
        if (SoundManager::ins) SoundManager::ins->playSound(SoundManager::ins->countDownContinueSound);
        co_await wait(1.0f);
    }
    OnGameStarted();
    if (label) {
        label->setColor(Color{0, 1, 0, 1});
        label->setText("GO!");
    }
    if (SoundManager::ins) SoundManager::ins->playSound(SoundManager::ins->countDownEndSound);
    co_await wait(1.0f);
    if (bg) bg->setActive(false);
}

void GameManager::OnGameStarted() {
    gameState = GameState::Running;
    if (RunningLevel::current) RunningLevel::current->OnGameStarted();
    Log::info("Game", "Game Started");
}

// A threshold of 0 shows an ad at each level end, 1 at every second and 2 at every third.
// Completions and failures share one counter: a parking failure that raises it to 1 makes the next
// parking completion show the ad, as 1 + 1 > 1. The counter is stored because the manager is
// created anew with each scene.
void GameManager::interstitialCadence(int threshold) {
    adsCounter = Prefs::getInt(prefkeys::kAdsCounter, 0);
    if (adsCounter + 1 > threshold) {
        adsCounter = 0;
        invoke(&GameManager::showInterstitial, 0.5f);
    } else {
        ++adsCounter;
    }
    Prefs::setInt(prefkeys::kAdsCounter, adsCounter);
    Prefs::save();
}

void GameManager::showInterstitial() {
    if (GameAds::current) GameAds::current->showInterstitial();
}

void GameManager::OnLevelCompletedAnimation() {
    // Once a level has ended it cannot end again: a completion during the failure animation
    // (a parking car touching the spot as it crashes) must not turn the failure into a success.
    if (isLevelEnded()) return;
    // Set before the calls below, so that anything they trigger already finds the level ended.
    gameState = GameState::LevelCompletedAnimation;
    // The places are taken now, when the player crosses the line, not when the card opens.
    if (RaceOutcome::current) RaceOutcome::current->OnPlayerFinished();
    if (SoundManager::ins) SoundManager::ins->playSound(SoundManager::ins->levelCompletedSound);
    const bool parking = RunningLevel::current && RunningLevel::current->isParkingMission();
    interstitialCadence(parking ? 1 : 0);
    // The end window waits a second, and an interstitial that is due comes at half a second,
    // before the window.
    invoke(&GameManager::OnLevelCompleted, 1.0f);
}

void GameManager::OnLevelCompleted() {
    // LevelCompletedAnimation is missing from this list on purpose, as it is the state the delayed
    // call normally arrives in. The check keeps a second call from paying the run twice and a
    // failed level from being paid at all.
    if (gameState == GameState::LevelCompleted || gameState == GameState::LevelFailedAnimation ||
        gameState == GameState::LevelFailed)
        return;
    gameState = GameState::LevelCompleted;
    SceneObject* window = levelEndWindow.get();
    const bool nextMission = RunningLevel::current && RunningLevel::current->isParkingMission() && RunningLevel::current->nextParkingLevelAvailabile();
    // With a menu the window offers it and a retry, plus the next mission if there is one. Without
    // a menu it offers the next mission or, failing that, a restart, so at least one button is
    // left.
    setActiveAt(window, "NextLevelButton", nextMission);
    // The window always offers a way on: the menu when the game has one to go to, otherwise the
    // same level again.
    const bool menu = mainMenuAvailable();
    setActiveAt(window, "MainMenuButton", menu);
    setActiveAt(window, "RestartButton", !menu && !nextMission);
    setActiveAt(window, "RewardButton", GameAds::current && GameAds::current->isRewardedAdLoaded());
    setActiveAt(window, "RetryButton", menu);
    showResult();
    showLevelEndWindow();

    // Payment: the counters count up, then the run's earnings and experience are kept.
    updateCoinsTextAnimated();
    updateEarnedTextAnimated();
    // The payout and its experience in one commit: a kill between them must not keep one alone.
    auto deal = Prefs::transaction();
    addMoney(earnedMoney);
    saveMoney();
    // Experience is paid only while this key holds -1, which is also its value when unset.
    // Otherwise the run keeps its money alone.
    if (Prefs::getInt(prefkeys::kCurrentTestLevel, -1) == -1 && RunningLevel::current) {
        addXP(RunningLevel::current->getLevelXP());
        saveXP();
    }
    deal.commit();
    // After the experience is paid: this run may be what opens the next track.
    setActiveAt(window, "NextTrackButton", menu && !nextMission && nextTrack() > 0);
    // Comes after the last button has been switched on or off, since NextTrackButton is decided
    // only once the experience is paid.
    centreButtonRow();
    if (RunningLevel::current) RunningLevel::current->OnLevelCompleted();
    showStars();
    Log::info("Game", "Level Completed");
}

void GameManager::OnLevelFailedAnimation() {
    if (isLevelEnded()) return;
    // This is the button directly under the canvas, not its namesake in the end window. It goes at
    // once, while the window is still a second away.
    setActiveAt(canvas.get(), "RestartButton", false);
    gameState = GameState::LevelFailedAnimation;
    const bool parking = RunningLevel::current && RunningLevel::current->isParkingMission();
    // A failed parking mission is given one more ad-free ending than a completed one; other levels
    // have no such allowance.
    interstitialCadence(parking ? 2 : 0);
    invoke(&GameManager::OnLevelFailed, 1.0f);
}

// The counterpart of OnLevelCompleted() without its payment: neither money nor experience is added
// here, and the elements that belong to a success are switched off.
void GameManager::OnLevelFailed() {
    if (gameState == GameState::LevelFailed) return;
    gameState = GameState::LevelFailed;
    SceneObject* window = levelEndWindow.get();
    setActiveAt(window, "NextLevelButton", false);
    setActiveAt(window, "Coins", false);
    setActiveAt(window, "RestartButton", false);
    setActiveAt(window, "RewardButton", false);
    setActiveAt(window, "NextTrackButton", false);
    setActiveAt(window, "ResultText", false);
    setActiveAt(window, "Stars", false);
    // A failed level can always be tried again, when the menu is there to leave to as well.
    setActiveAt(window, "RetryButton", mainMenuAvailable());
    if (Text* title = textAt(window, "Bg/TitleText")) title->setText(failedTitle());
    centreButtonRow();
    showLevelEndWindow();
    if (RunningLevel::current) RunningLevel::current->OnLevelFailed();
    Log::info("Game", "Level Failed");
}

// ---------------------------------------------------------------------------------------------
// Windows

void GameManager::showPauseWindow() {
    if (pauseWindow) pauseWindow->setActive(true);
    // The state has to be saved before it is overwritten. Call this only when the game is not
    // paused yet; a second call would save Paused itself, and closing the window would then not
    // resume the game.
    previousState = gameState;
    gameState = GameState::Paused;
    Time::setTimeScale(0);
}

void GameManager::closePauseWindow() {
    if (pauseWindow) pauseWindow->setActive(false);
    gameState = previousState;
    Time::setTimeScale(1);
}

void GameManager::showSettingsWindow() {
    // This also restores the saved state and a time scale of 1 before the settings open.
    closePauseWindow();
    if (SettingsWindowHost::current) SettingsWindowHost::current->showSettingsWindow(true);
}

void GameManager::showShopWindow() {
    // The shop pauses through gameState alone and leaves the time scale as it is. In other states,
    // such as Countdown, it opens without touching the flow, and shopPaused_ tells
    // closeShopWindow() which case it was.
    if (gameState == GameState::Running || gameState == GameState::StartRunning) {
        previousState = gameState;
        gameState = GameState::Paused;
        shopPaused_ = true;
    }
    if (Text* label = textAt(shopWindow.get(), "Coins/Text")) label->setText(std::to_string(getCoins()));
    if (shopWindow) shopWindow->setActive(true);
}

void GameManager::closeShopWindow() {
    if (shopWindow) shopWindow->setActive(false);
    if (settingsWindow) settingsWindow->setActive(false);
    // Only a shop that paused the game gives its state back. Opened during the countdown it left
    // the state alone, and restoring the saved StartRunning then would let the next tap start a
    // second countdown over the running one.
    if (shopPaused_ && !isLevelEnded()) gameState = previousState;
    shopPaused_ = false;
}

void GameManager::showLevelEndWindow() {
    setActiveAt(canvas.get(), "LevelText", false);
    setActiveAt(canvas.get(), "LevelTextBg", false);
    setActiveAt(canvas.get(), "SettingsButton", false);
    if (levelEndWindow) levelEndWindow->setActive(true);
}

void GameManager::closeLevelEndWindow() {
    if (levelEndWindow) levelEndWindow->setActive(false);
}

void GameManager::showConfirmationDialog(const std::string& message, std::function<void()> yesCallback,
                                         std::function<void()> noCallback) {
    dialog::showConfirmation(confirmationDialog.get(), kDialogPanel, *this, message, std::move(yesCallback),
                             std::move(noCallback));
}

void GameManager::closeConfirmationDialog() { dialog::closeConfirmation(confirmationDialog.get(), kDialogPanel); }

void GameManager::showMessageDialog(const std::string& message) {
    dialog::showMessage(messageDialog.get(), kDialogPanel, message);
}

void GameManager::closeMessageDialog() { dialog::closeMessage(messageDialog.get(), kDialogPanel); }

bool GameManager::OnBack() {
    // A reference that is empty, or a window hidden through one of its parents, counts as closed.
    auto open = [](const Ref<SceneObject>& w) { return w && w->activeInHierarchy(); };
    // Topmost first: the dialogs lie over every window, the settings over the pause window's place.
    if (open(messageDialog)) {
        closeMessageDialog();
        return true;
    }
    if (open(confirmationDialog)) {
        // Back counts as the answer No here, not as a silent close.
        dialog::answerNo(confirmationDialog, kDialogPanel);
        return true;
    }
    const SettingsWindowHost* host = SettingsWindowHost::current;
    // The window set in the scene comes first, and the host is asked only when there is none.
    SceneObject* settings = settingsWindow ? settingsWindow.get() : (host ? host->settingsWindowObject() : nullptr);
    if (settings && settings->activeInHierarchy()) {
        // The host closes its own window when there is one. Hiding the object directly is the
        // fallback for a scene without a host.
        if (SettingsWindowHost::current) SettingsWindowHost::current->closeSettingsWindow();
        else settings->setActive(false);
        return true;
    }
    if (open(shopWindow)) {
        closeShopWindow();
        return true;
    }
    if (open(pauseWindow)) {
        closePauseWindow();
        return true;
    }
    switch (gameState) {
        case GameState::StartRunning:
        case GameState::Countdown:
        case GameState::Running:
            // Without a pause window the press is reported as unused, so that an older handler can
            // still take it.
            if (!pauseWindow) return false;
            showPauseWindow();
            return true;
        default:
            // The level end window is the way out of an ended level: back leaves it standing.
            return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Leaving the scene

void GameManager::reloadScene() {
    if (SceneManager* m = scene().manager()) {
        // A negative index means that the scene has no place in the build list, so it is loaded by
        // its name.
        if (scene().buildIndex() >= 0) m->loadScene(scene().buildIndex());
        else m->loadScene(scene().name());
    }
}

// The reloaded scene's manager starts with earnedMoney at 0, so whatever OnLevelCompleted() has
// not paid yet is lost.
void GameManager::restartLevel() {
    if (GameAds::current) GameAds::current->destroyBanner();
    setCurrentLevel(currentLevel);
    reloadScene();
}

bool GameManager::mainMenuAvailable() const {
    const SceneManager* m = scene().manager();
    // Needs both a scene manager and a MainMenu scene in its build list. The end window's buttons
    // are chosen by this answer.
    return m && m->buildIndexOf("MainMenu") >= 0;
}

void GameManager::loadMainMenu() {
    if (GameAds::current) GameAds::current->destroyBanner();
    if (SceneManager* m = scene().manager()) m->loadScene("MainMenu");
}

void GameManager::playNextParkingLevel() {
    if (GameAds::current) GameAds::current->destroyBanner();
    if (RunningLevel::current) {
        // The same scene is loaded again, so the choice of mission travels through the preferences
        // and must be written before the reload.
        Prefs::setInt(prefkeys::kCurrentLevelIndex, RunningLevel::current->getNextParkingLevel());
        Prefs::save();
    }
    reloadScene();
}

// A new quality takes effect through a full reload, so changing it in mid-run starts the level
// over and drops the unpaid earnings.
void GameManager::OnQualityChanged() { restartLevel(); }

}  // namespace cs
