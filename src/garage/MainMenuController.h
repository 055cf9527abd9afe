#pragma once
// The garage scene's controller: switches between the garage windows (main menu, vehicle
// selection, paint, camber, upgrades, tracks, test drive, loading), keeps and shows the player's
// money and experience, sells cars and upgrades, lets the player tap a wheel to change its camber,
// and hands over to the gameplay scene or the parking missions after writing the player's choices
// to the store. Test drives of a locked car or track are paid for with a rewarded video.
//
// Launches (MainMenuControllerLaunch.cpp) write their hand-over keys and save before the scene is
// asked for. A launch whose scene does not load leaves the garage usable again the next frame.

#include <functional>
#include <string>

#include "core/foundation/Vec.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"
#include "services/TestDriveOffer.h"

namespace cs {

class Button;
class Canvas;
class RotateCamera;
class SceneObject;
class Text;
class TrackController;
namespace ads {
struct Reward;
}

class MainMenuController : public Component, public TestDriveOffer {
public:
    static inline MainMenuController* ins = nullptr;
    static void describe(Fields<MainMenuController>& f);

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Windows.
    void showMainMenu(bool resetCamera);
    void showSelectVehicle(bool resetCamera);
    void showPaintWindow(bool resetCamera);
    void showCamberWindow();
    /// The camber window's view: from in front of the car at its front left wheel, or from behind it
    /// at the rear left wheel; that wheel takes the taps. Camber is a lean seen end-on; from the side
    /// it does not show.
    void showCamberView(bool fromBehind);
    [[nodiscard]] bool isCamberViewFromBehind() const { return camberFromBehind_; }
    void showUpgradeWindow();
    void showTrackWindow();
    void hideMainMenu();
    void hideSelectVehicle();
    void hidePaintWindow();
    void hideCamberWindow();
    void hideUpgradeWindow();
    void hideTrackWindow();
    void showTestWindow(const std::string& testType) override;
    void closeTestWindow();
    /// The paint, camber and upgrade windows' way out: back to the car selection when they were
    /// opened from there (so a car just bought stays on display), else to the main menu.
    void closeCustomization();

    // Called by the showroom whenever a car is shown.
    void showPurchaseUI(int carPrice);
    void showOwnedUI();

    // Buying.
    void buyTopSpeedUpgrade();
    void buyAccelerationUpgrade();
    void buyBrakesUpgrade();
    void OnPurchaseVehicleClicked();
    void purchaseVehicle();

    // Dialogs. The confirmation's buttons run the callbacks; the callbacks close the dialog.
    void showConfirmationDialog(const std::string& message, std::function<void()> yesCallback,
                                std::function<void()> noCallback);
    void closeConfirmationDialog();
    void showMessageDialog(const std::string& message);
    void closeMessageDialog();
    /// The back key: the topmost dialog or window goes back one step. Returns whether it was used.
    bool OnBack();

    // Launches (MainMenuControllerLaunch.cpp).
    void loadTrack(int trackId);
    void loadParkingLevelSelect();
    void loadTestTrack();
    void loadTestCar();
    void watchRewardedAdForTestCar();
    void watchRewardedAdForTestCarDelayed();
    void watchRewardedAdForTestTrack(int id);
    void OnUserEarnedReward(const ads::Reward& reward);

    // Settings events.
    void OnQualityChanged();

    /// Whether the current pointer is over an interface element.
    [[nodiscard]] bool IsPointerOverUIObject() const;
    [[nodiscard]] int getMoney() const;
    [[nodiscard]] int getXP() const;
    [[nodiscard]] bool isLoading() const { return loading; }
    [[nodiscard]] int getTrackToLoad() const { return trackToLoad; }
    /// What the next step of an upgrade costs at `level` (0..19): top speed and acceleration
    /// (level + 1) × 100, brakes (level + 1) × 50.
    [[nodiscard]] static int upgradePrice(float level, int stepPrice) { return (static_cast<int>(level) + 1) * stepPrice; }

    static constexpr const char* kNotEnoughFunds = "YOU DON'T HAVE ENOUGH FUNDS.";
    /// The refusal of a purchase, with what the player still has to earn for it.
    [[nodiscard]] static std::string notEnoughFunds(int missing);
    static constexpr const char* kBuyVehicle = "DO YOU WANT TO BUY THIS VEHICLE?";
    static constexpr int kTopSpeedStepPrice = 100;
    static constexpr int kAccelerationStepPrice = 100;
    static constexpr int kBrakesStepPrice = 50;
    static constexpr float kCamberFov = 30;
    static constexpr float kDefaultFov = 50;
    static constexpr float kWheelTouchDistance = 10;         // m, the camber tap's ray
    static constexpr unsigned kWheelTouchLayerMask = 1u << 6;  // the tap targets' layer
    // The camber views from the wheel they look at (m): outside the body, above the hub, and
    // along the car; with the 30 degree view that frames the tyre and its arch.
    static constexpr float kCamberViewOutside = 0.9f;
    static constexpr float kCamberViewRise = 0.15f;
    static constexpr float kCamberViewDistance = 5.0f;

private:
    // Windows and labels.
    [[nodiscard]] SceneObject* find(const std::string& path) const;
    [[nodiscard]] Text* textAt(SceneObject* root, const std::string& path) const;
    [[nodiscard]] Button* buttonAt(SceneObject* root, const std::string& path) const;
    void setActiveAt(SceneObject* root, const std::string& path, bool active) const;
    void setWindow(const Ref<SceneObject>& window, bool active) const;
    [[nodiscard]] RotateCamera* showroomCamera() const;
    /// What every show… does to the windows it hides: paint and camber saved, the camera freed.
    void releaseCamera();
    void placeWheelTouchColliders();
    void updateCamberLabels();
    void placeWheelMarkers();
    void placeCamberCameras();
    void updateUpgradeBars();
    void setBar(const char* bar, float level, int stepPrice);
    void buyUpgrade(int which);
    void playClick() const;
    void rememberReturn();

    // Money and experience.
    void updateMoney();
    void updateXP();

    // Input.
    void checkInput();
    void checkWheelTouch();

    // Launches.
    /// False when a load is already under way; otherwise marks the garage as loading.
    bool beginLoad();
    void requestScene(const char* name);
    void watchRewardedAdForTestTrackDelayed();
    void OnSettingsLoaded();

    Ref<Canvas> canvas;
    Ref<SceneObject> canvasObject;
    Ref<SceneObject> mainMenu, selectVehicle, paintWindow, camberWindow, upgradeWindow, trackWindow, loadingWindow, testWindow;
    Ref<SceneObject> confirmationDialog, messageDialog;
    Ref<SceneObject> camberCameraPosition, camberRearCameraPosition, wheelTouchColliders;
    Ref<Text> moneyText, xpText;
    bool clicked = false, released = false, moved = false;
    Vec3 clickPos{}, releasePos{}, movePos{}, previousPos{};
    int trackToLoad = 0;
    bool loading = false;
    long long loadFrame_ = -1;  // frame of the last scene request; a later frame here means it failed
    bool returnToSelect_ = false;  // the open paint, camber or upgrade window came from the car selection
    bool camberFromBehind_ = false;
};

}  // namespace cs
