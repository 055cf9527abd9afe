#pragma once
// The gameplay scene's state machine: when the cars may move, the start countdown, the completed
// and failed flows with the level end window and the interstitial cadence, the pause, shop,
// confirmation and message windows, and the ways out of the scene. It pays into the wallet
// (flow/Wallet.h) and counts the balances up on its labels (GameManagerWallet.cpp).

#include <functional>
#include <string>
#include <vector>

#include "core/scene/Component.h"
#include "core/scene/Fields.h"
#include "flow/GameState.h"

namespace cs {

class Button;
class SceneObject;
class Text;
namespace ads {
struct Reward;
}

class GameManager : public Component {
public:
    static inline GameManager* ins = nullptr;
    static void describe(Fields<GameManager>& f);

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

    // State and queries.
    [[nodiscard]] bool isLevelEnded() const;
    [[nodiscard]] bool vibrationEnabled() const { return vibration == 1; }
    [[nodiscard]] bool soundsEnabled() const { return sounds == 1; }
    /// Whether the current pointer (the first touch, or the mouse) is over any interface element.
    [[nodiscard]] bool IsPointerOverUIObject() const;
    [[nodiscard]] SceneObject* getCanvas() const { return canvas.get(); }
    [[nodiscard]] SceneObject* getShopWindow() const { return shopWindow.get(); }
    [[nodiscard]] SceneObject* getLevelEndWindow() const { return levelEndWindow.get(); }
    [[nodiscard]] SceneObject* getConfirmationDialog() const { return confirmationDialog.get(); }
    [[nodiscard]] int getCoins() const;
    void setCurrentLevel(int level);
    void setNextLevel(int level) { nextLevel = level; }
    void saveLevelProgress();

    // Flow events.
    void OnGameStartRunning();
    void OnCountdown();
    void OnGameStarted();
    void OnLevelCompletedAnimation();
    void OnLevelCompleted();
    void OnLevelFailedAnimation();
    void OnLevelFailed();
    void showInterstitial();

    // Windows.
    void showPauseWindow();
    void closePauseWindow();
    void showSettingsWindow();
    void showShopWindow();
    void closeShopWindow();
    void showLevelEndWindow();
    void closeLevelEndWindow();
    void showConfirmationDialog(const std::string& message, std::function<void()> yesCallback,
                                std::function<void()> noCallback);
    void closeConfirmationDialog();
    void showMessageDialog(const std::string& message);
    void closeMessageDialog();
    /// The back key: closes the topmost window or dialog; with none open it pauses a running
    /// level, and from the pause window it resumes. Returns whether the press was used.
    bool OnBack();

    // The level end card (GameManagerResult.cpp).
    /// The in-game restart button: asks first, with the level paused meanwhile.
    void confirmRestartLevel();
    /// The level after this one in the garage's track order (parking missions left out) that the
    /// player's experience has opened; 0 when there is none.
    [[nodiscard]] int nextTrack() const;
    /// The card's NEXT TRACK: plays that level with the chosen car.
    void playNextTrack();

    // Leaving the scene.
    void restartLevel();
    void loadMainMenu();
    void playNextParkingLevel();
    void OnQualityChanged();

    // Wallet (flow/Wallet.h owns the balances and their rules): a refused add or spend logs and
    // changes nothing; a spend then returns false.
    void addCoins(int amount);
    bool spendCoins(int amount);
    void saveCoins();
    void addEarnedCoins(int amount);
    [[nodiscard]] int getEarnedCoins() const { return earnedCoins; }
    void addMoney(int amount);
    bool spendMoney(int amount);
    void saveMoney();
    void addEarnedMoney(int amount);
    void addXP(int amount);
    void saveXP();
    void updateCoinsText();
    void updateCoinsTextAnimated();
    void updateEarnedTextAnimated();
    void watchAdForReward();
    void OnUserEarnedReward(const ads::Reward& reward);
    void OnRewardedButtonClicked();
    void OnDailyRewardCoins(int amount);
    void rateGame();
    void facebookShare();
    void resetGame();

    // Authored.
    Ref<SceneObject> canvas;          // root of the interface; every window is found below it
    Ref<SceneObject> settingsWindow;  // optional: hidden together with the shop window
    std::string androidStoreLink;     // https links (settings)
    std::string appleStoreLink;
    std::string shareLink;
    // The garage's tracks in its order with the experience each needs, for the card's NEXT TRACK.
    std::vector<int> trackLevels;
    std::vector<int> trackRequiredXP;
    std::vector<int> parkingLevels;  // track levels that are parking missions, never a next track

    // State (public: other components read the state and the balances).
    GameState gameState = GameState::Paused;
    GameState previousState = GameState::Paused;
    Ref<SceneObject> shopWindow, pauseWindow, levelEndWindow, confirmationDialog, messageDialog;
    int currentLevel = 1;
    int nextLevel = 1;
    int countDown = 0;
    int adsCounter = 0;
    int vibration = 1;
    int sounds = 1;
    int userRatedGame = 0;

    int earnedCoins = 0;
    int earnedMoney = 0;
    int previousEarnedMoney = 0;
    bool moneyAnimation = false;

private:
    bool earnedShown_ = false;  // the texts show previousEarnedMoney (a scene nobody sees sets them at once)
    Sequence countdownSequence();
    Sequence coinsSequence(int start, int end);
    Sequence earnedSequence(int start, int end);
    /// The earned money on the dashboard and, while it is open, in the level end window.
    void showEarned(int value);
    void interstitialCadence(int threshold);
    [[nodiscard]] SceneObject* findUnderCanvas(const std::string& path) const;
    [[nodiscard]] Text* textAt(SceneObject* root, const std::string& path) const;
    [[nodiscard]] Button* buttonAt(SceneObject* root, const std::string& path) const;
    void setActiveAt(SceneObject* root, const std::string& path, bool active) const;
    void reloadScene();
    void showResult();
    void showStars();
    /// Spaces the card's shown ways on (again, the menu, the next) evenly about its centre.
    void centreButtonRow();
    [[nodiscard]] std::string failedTitle() const;
    /// The build has a main menu scene to leave to.
    [[nodiscard]] bool mainMenuAvailable() const;

    bool shopPaused_ = false;
    bool restartPaused_ = false;  // the restart question paused the level
    float buttonSpacing_ = 0;     // canvas units between the card's ways on, as authored  // the open shop window set the state to Paused
};

}  // namespace cs
