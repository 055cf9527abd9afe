#pragma once
// Builds and holds one run of a level: chooses the level template from the numbers the menu left
// in the store, builds it, places the player's car and one opponent on its spawn points with the
// camera behind the player, prepares the driving interface and turns the first tap into the start
// countdown. It answers questions about the level for the rest of the game.

#include <string>
#include <vector>

#include "ai/AIRaceHooks.h"
#include "audio/PlayerCarPosition.h"
#include "camera/LevelWeather.h"
#include "core/scene/Component.h"
#include "core/scene/TemplateRef.h"
#include "core/scene/Fields.h"
#include "effects/FeedbackMessages.h"
#include "flow/LevelHooks.h"

namespace cs {

class DriftController;
class Level;
class ParkingLot;
class SceneObject;
class ShopItem;
class Text;

// Besides being a component, it answers the small interfaces through which the lower folders reach
// the level: the game flow, the computer driver, the camera effects, the skid marks, the car sounds.
class Game : public Component,
             public RunningLevel,
             public AILevelSource,
             public LevelWeather,
             public FeedbackMessages,
             public PlayerCarPosition {
public:
    static inline Game* ins = nullptr;
    static void describe(Fields<Game>& f);

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

    /// The Level of the template being played (the template's own, not the built copy's).
    [[nodiscard]] Level* getLevel() const;
    [[nodiscard]] std::optional<AIDriverTune> aiDriverTune() const override;
    [[nodiscard]] int getLevelLapCount() const;
    [[nodiscard]] std::string getLevelName() const;
    [[nodiscard]] int getLevelXP() const override;
    [[nodiscard]] bool isFreeRide() const override;
    /// Whether the level is played in the rain (the camera's rain effect). No level is, yet.
    [[nodiscard]] bool levelHasRain() const override { return false; }
    [[nodiscard]] bool isParkingMission() const override { return bParkingMission; }
    [[nodiscard]] int getLevelToLoad() const override { return levelToLoad; }
    [[nodiscard]] bool gameRunning() const;
    [[nodiscard]] DriftController* getPlayerCar() const { return playerCar.get(); }
    [[nodiscard]] std::optional<Vec3> playerCarPosition() const override;
    [[nodiscard]] DriftController* getAICar() const { return aiCar.get(); }
    /// The chase camera's next view (the camera button, V, the pad's north button).
    void nextCamera();
    /// The chase camera keeps at least this far back when a car is placed, gliding in from there.
    static constexpr float kCameraStartDistance = 15.0f;

    void OnGameStarted() override;
    /// Shows lap-time row `lap` of "Placement" with `lapText`; laps without a row show nothing.
    void setPlayerLapTime(int lap, const std::string& lapText);
    /// The centre-screen message for `duration` seconds, pulsing when `animation` is set.
    void showFeedbackMessage(const std::string& msg, float duration, bool animation) override;
    void OnLevelCompleted() override;
    void OnLevelFailed() override;
    void OnLevelCleared(int earnedCoins);
    void initRandomLevel();

    // Parking missions (GameParking.cpp). A level with ParkingLots below it is a parking level:
    // "CurrentLevelIndex" says which lot is played, and only that lot is active.
    void initParkingLot(SceneObject& t);
    /// The mission being played (1-based), or -1 outside a parking mission.
    [[nodiscard]] int getCurrentParkingLevelIndex() const override;
    /// The number of missions of the parking level, or -1 outside a parking mission.
    [[nodiscard]] int getParkingLevelCount() const;
    /// A parking mission with a further mission after it (the level end window's next button).
    [[nodiscard]] bool nextParkingLevelAvailabile() const override;
    /// The mission after this one, or -1 outside a parking mission.
    [[nodiscard]] int getNextParkingLevel() const override;

    // In-level shop, pick-ups and the hazard lights (GameShop.cpp). Ownership and the selected
    // item live in the store ("ItemOwned_" + index, "CurrentItemIndex"); the selected item shows
    // on the player's car.
    void showShopWindow();
    void closeShopWindow();
    /// Rebuilds every item's owned and for-sale state from the store and the coin balance.
    void refreshItems();
    void highlightSelectedItem();
    void OnPurchaseItemClicked(ShopItem* shopItem);
    /// The yes answer of the purchase question.
    void purchaseItem();
    /// Gives the items with that index to the player without charging or selecting them.
    void rewardItem(int itemIndex);
    /// Takes every item back, clears the selection, the coins and the level progress.
    void resetGame();
    /// The shop's reset button: asks first, since the reset also takes the coins and the progress.
    void confirmResetGame();
    void setItem(int index);
    void closeConfirmationDialog();
    void addBonus(int amount) { bonuses += amount; }
    /// A pick-up the player drove through: counts it and pays its amount into the coins.
    void collectBonus(int amount);
    /// Toggles the forced blinking of the player's car lights; the hazard button turns green while on.
    void blinkLights();
    void stopBlink();
    [[nodiscard]] int getBonuses() const { return bonuses; }
    [[nodiscard]] ShopItem* getItemToPurchase() const { return itemToPurchase.get(); }
    std::vector<Ref<ShopItem>> items;
    Ref<ShopItem> itemToPurchase;

    // Authored.
    std::vector<Ref<DriftController>> Cars;       // car templates, in the garage's order
    std::vector<TemplateRef> levelTemplates;       // level n is entry n - 1; each read when first built
    Ref<SceneObject> vehicleCanvas;               // holds the driving controls

    // State.
    int levelToLoad = 0;
    Ref<DriftController> playerCar;
    Ref<DriftController> aiCar;
    int AICarCount = 1;
    std::vector<Ref<DriftController>> aiCars;
    Ref<SceneObject> builtLevel;
    Ref<SceneObject> dashBoard, speedPanel, lapsPanel, timerPanel, moneyPanel;
    Ref<SceneObject> placement;
    Ref<Text> feedbackText;
    bool bParkingMission = false;
    std::vector<Ref<ParkingLot>> parkingLots;
    int currentParkingLevelIndex = 1;
    int bonuses = 0;

    bool tapBegan = false, tapMoved = false, tapEnded = false;

private:
    void buildLevel();
    [[nodiscard]] static bool cameraButtonPressed();
    void placeCars();
    void hideDrivingControls();
    void recordParkingSuccess();
    /// A mission's number and goal on the dashboard in place of the level number and the laps.
    void showMissionPanels();
    // Shop (GameShop.cpp).
    void collectShopItems();
    void showSelectedItemOnCar();
    void colourBlinkButton(bool on);
};

}  // namespace cs
