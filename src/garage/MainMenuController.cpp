/*
 * Runs the garage's interface: it switches between windows, spends the player's balance on cars
 * and upgrades, and stages the camber view. OnCreate finds the windows by path under
 * "Main/Canvas", and OnFrame then polls the back key and the touch input. The show methods close
 * other windows through the hide methods, and hiding paint or camber also stores that part of the
 * current car. The car acted on is whichever one VehicleSelectController has current, so methods
 * fetch it anew and do nothing when there is none.
 */
#include "garage/MainMenuController.h"

#include <iterator>

#include "audio/SoundManager.h"
#include "core/foundation/Format.h"
#include "core/foundation/Log.h"
#include "core/input/Input.h"
#include "core/physics/PhysicsWorld.h"
#include "core/platform/Quit.h"
#include "core/prefs/PreferenceStore.h"
#include "core/render/Camera.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneManager.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"
#include "core/scene/Transform.h"
#include "core/ui/Button.h"
#include "core/ui/Canvas.h"
#include "core/ui/Dialog.h"
#include "core/ui/Image.h"
#include "core/ui/RectTransform.h"
#include "core/ui/Text.h"
#include "core/ui/UiSystem.h"
#include "flow/BackNavigation.h"
#include "flow/PrefKeys.h"
#include "flow/Wallet.h"
#include "garage/CarSetup.h"
#include "garage/RotateCamera.h"
#include "garage/TrackController.h"
#include "garage/Turntable.h"
#include "garage/VehicleSelectController.h"
#include "services/PrimaryAds.h"
#include "settings/SettingsManager.h"
#include "vehicle/WheelTransform.h"

namespace cs {

// Nothing is authored on this component; OnCreate finds its objects by name, so renaming one in
// the scene breaks the link without a load error.
void MainMenuController::describe(Fields<MainMenuController>&) {}

namespace {
// The camber window's axle pills: the garage's accent on the axle in view, its panel on the other.
constexpr Color kViewOn{0.12f, 0.38f, 0.84f, 1};
constexpr Color kViewOff{0.03f, 0.05f, 0.10f, 0.72f};
// The garage's dialogs hold their text and buttons as the window's own children.
constexpr std::string_view kDialogPanel = "";

// The upgrades of the upgrade window, in the order of buyUpgrade's `which`: the bar that shows
// one, the price of a step (times the next level) and the car's record of it.
struct UpgradeKind {
    // Name of the bar's object below "UpgradePanel/Bg/" in the upgrade window.
    const char* bar;
    int stepPrice;
    // Pointers to CarSetup's members let setBar and buyUpgrade serve every row with one code path;
    // a further upgrade needs a row here, not a new branch.
    bool (CarSetup::*canUpgrade)() const;
    float (CarSetup::*level)() const;
    void (CarSetup::*upgrade)();
};
// The row order is fixed by the buy methods, which pass the indices 0, 1 and 2: swapping rows
// would make the top speed button buy another upgrade.
constexpr UpgradeKind kUpgrades[] = {
    {"TopSpeedBar", MainMenuController::kTopSpeedStepPrice, &CarSetup::canUpgradeTopSpeed, &CarSetup::getTopSpeedUpgrade,
     &CarSetup::upgradeTopSpeed},
    {"AccelerationBar", MainMenuController::kAccelerationStepPrice, &CarSetup::canUpgradeAcceleration,
     &CarSetup::getAccelerationUpgrade, &CarSetup::upgradeAcceleration},
    {"BrakesBar", MainMenuController::kBrakesStepPrice, &CarSetup::canUpgradeeBrakes, &CarSetup::getBrakesUpgrade,
     &CarSetup::upgradeBrakes},
};

using wallet::Balance;
}  // namespace

// ---------------------------------------------------------------------------------------------
// Finding interface elements

SceneObject* MainMenuController::find(const std::string& path) const {
    // Without a canvas each lookup gives null, which the callers treat as an absent window.
    SceneObject* root = canvasObject.get();
    return root ? root->find(path) : nullptr;
}

// A missing root, object or Text all give null, so callers need one test and a scene may leave out
// optional labels.
Text* MainMenuController::textAt(SceneObject* root, const std::string& path) const {
    SceneObject* o = root ? root->find(path) : nullptr;
    return o ? o->getComponent<Text>() : nullptr;
}

Button* MainMenuController::buttonAt(SceneObject* root, const std::string& path) const {
    SceneObject* o = root ? root->find(path) : nullptr;
    return o ? o->getComponent<Button>() : nullptr;
}

// Silently skips a path that does not exist, so a scene without some optional panel still works.
void MainMenuController::setActiveAt(SceneObject* root, const std::string& path, bool active) const {
    if (SceneObject* o = root ? root->find(path) : nullptr) o->setActive(active);
}

void MainMenuController::setWindow(const Ref<SceneObject>& window, bool active) const {
    if (window) window->setActive(active);
}

// Searched for on each call instead of being kept, so there is no stored pointer to go stale.
RotateCamera* MainMenuController::showroomCamera() const { return scene().findObjectOfType<RotateCamera>(true); }

void MainMenuController::playClick() const {
    if (SoundManager::ins) SoundManager::ins->playSound(SoundManager::ins->clickSound);
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void MainMenuController::OnCreate() {
    ins = this;
    TestDriveOffer::current = this;
    SceneObject* main = scene().find("Main");
    canvasObject = main ? main->find("Canvas") : nullptr;
    // Only logged: the garage carries on, with each find() below returning null and the window
    // methods doing nothing.
    if (!canvasObject) Log::error("Garage", object().path() + " [MainMenuController]: the scene has no \"Main/Canvas\"");
    canvas = Ref<Canvas>(canvasObject ? canvasObject->getComponent<Canvas>() : nullptr);
    mainMenu = find("MainMenuWindow");
    selectVehicle = find("SelectVehicleWindow");
    paintWindow = find("PaintWindow");
    camberWindow = find("CamberWindow");
    upgradeWindow = find("UpgradeWindow");
    trackWindow = find("TrackWindow");
    loadingWindow = find("LoadingWindow");
    testWindow = find("TestWindow");
    confirmationDialog = find("ConfirmationDialog");
    messageDialog = find("MessageDialog");
    // These four are put away here because showMainMenu, which sets the opening state from
    // OnStart, does not touch them.
    for (const Ref<SceneObject>* w : {&loadingWindow, &testWindow, &confirmationDialog, &messageDialog}) setWindow(*w, false);

    camberCameraPosition = scene().findIncludingInactive("CamberCameraPosition");
    camberRearCameraPosition = scene().findIncludingInactive("CamberRearCameraPosition");
    wheelTouchColliders = scene().findIncludingInactive("WheelTouchColliders");

    moneyText = Ref<Text>(textAt(canvasObject.get(), "TopPanel/Money/Text"));
    xpText = Ref<Text>(textAt(canvasObject.get(), "TopPanel/XP/Text"));
    // Both updates write through the text references taken just above, so they have to come after
    // them.
    updateMoney();
    updateXP();

    trackToLoad = 0;
    loading = false;

    SettingsManager::onQualityChanged.subscribe(this, &MainMenuController::OnQualityChanged);
    SettingsManager::onSettingsLoaded.subscribe(this, &MainMenuController::OnSettingsLoaded);
    BackNavigation::add(this, [this] { return OnBack(); });
}

void MainMenuController::OnStart() {
    if (PrimaryAds* ads = PrimaryAds::ins)
        ads->onUserEarnedReward.subscribe(*this, [this] {
            // The event hands over no reward itself, so it is read from the service's lastReward
            // at the moment the event fires.
            if (PrimaryAds::ins) OnUserEarnedReward(PrimaryAds::ins->lastReward);
        });
    // With false the camera gets no position reset, but hideCamberWindow still runs inside and
    // sets the default field of view and unlocks the camera.
    showMainMenu(false);
    if (SoundManager::ins) SoundManager::ins->playSound(SoundManager::ins->enterSound);
}

void MainMenuController::OnFrame() {
    // A scene change that works destroys this object, so still running on a later frame means the
    // load failed. With a request on frame 100 the test first passes on frame 101; a loadFrame_ of
    // -1 means there is no request to judge.
    if (loading && loadFrame_ >= 0 && Time::frameCount() > loadFrame_) {
        // The scene asked for did not replace this one: the garage must not stay behind its
        // loading screen. The store already holds the hand-over keys; the next launch rewrites them.
        Log::error("Garage", "the scene did not load; the garage stays open");
        loading = false;
        loadFrame_ = -1;
        setWindow(loadingWindow, false);
    }
    BackNavigation::poll();
    checkInput();
    // Repeated each frame while the window shows, because the marker's place depends on the
    // camera's current projection and the labels on the car that is current.
    if (camberWindow && camberWindow->activeInHierarchy()) {
        updateCamberLabels();
        placeWheelMarkers();
    }
}

// Drops the settings events only; the back handler and the reward subscription stay until
// OnDestroy.
void MainMenuController::OnDisable() {
    SettingsManager::onQualityChanged.unsubscribeAll(*this);
    SettingsManager::onSettingsLoaded.unsubscribeAll(*this);
}

void MainMenuController::OnDestroy() {
    BackNavigation::remove(this);
    SettingsManager::onQualityChanged.unsubscribeAll(*this);
    SettingsManager::onSettingsLoaded.unsubscribeAll(*this);
    if (PrimaryAds::ins) PrimaryAds::ins->onUserEarnedReward.unsubscribeAll(*this);
    // Cleared only if it still names this object: when the scene is reloaded, a new controller may
    // have registered itself already, and its pointer must survive. The same holds for the test
    // drive offer below.
    if (ins == this) ins = nullptr;
    if (TestDriveOffer::current == this) TestDriveOffer::current = nullptr;
}

// Without a UiSystem the answer is false, so touches then count as touches on the showroom.
bool MainMenuController::IsPointerOverUIObject() const {
    const UiSystem* ui = scene().findSystem<UiSystem>();
    return ui && ui->isPointerOverUi();
}

// ---------------------------------------------------------------------------------------------
// Windows

void MainMenuController::hideMainMenu() { setWindow(mainMenu, false); }
void MainMenuController::hideSelectVehicle() { setWindow(selectVehicle, false); }
void MainMenuController::hideUpgradeWindow() { setWindow(upgradeWindow, false); }
void MainMenuController::hideTrackWindow() { setWindow(trackWindow, false); }

// Stores the paint of the current car before hiding, whether or not the window was open, so each
// window switch that calls this also writes the paint keys.
void MainMenuController::hidePaintWindow() {
    if (VehicleSelectController* vs = VehicleSelectController::ins)
        if (CarSetup* car = vs->getCurrentVehicleSetup()) car->saveColors();
    setWindow(paintWindow, false);
}

// Stores the camber pair and gives the camera back even when the window was not open. Code that
// poses or locks the camera must therefore run after this call, or its work is undone.
void MainMenuController::hideCamberWindow() {
    if (VehicleSelectController* vs = VehicleSelectController::ins)
        if (CarSetup* car = vs->getCurrentVehicleSetup()) car->saveCamberValue();
    setWindow(camberWindow, false);
    releaseCamera();
}

// Undoes what showCamberWindow set up: tap targets off, turntable turning, normal field of view,
// camera unlocked. It asks for no new camera position; the show methods do that when resetCamera
// is true.
void MainMenuController::releaseCamera() {
    setWindow(wheelTouchColliders, false);
    if (auto* stand = scene().findObjectOfType<Turntable>()) stand->setSpinning(true);
    if (RotateCamera* cam = showroomCamera()) {
        cam->setCameraFOV(kDefaultFov);
        cam->lockCamera(false);
    }
}

void MainMenuController::showMainMenu(bool resetCamera) {
    hideSelectVehicle();
    hidePaintWindow();
    hideCamberWindow();
    hideUpgradeWindow();
    hideTrackWindow();
    setWindow(wheelTouchColliders, false);
    setWindow(mainMenu, true);
    // The current car may change here, so this has to follow the hides above: they store paint and
    // camber for the car that was being edited, and would otherwise write to another one.
    if (VehicleSelectController* vs = VehicleSelectController::ins) vs->showLastSelectedVehicle();
    if (resetCamera)
        if (RotateCamera* cam = showroomCamera()) cam->resetCameraPositionAndRotation();
    playClick();
}

// Unlike showMainMenu, this does not ask for the last selected car, so the car being browsed stays
// on show when the player returns from painting or upgrading it.
void MainMenuController::showSelectVehicle(bool resetCamera) {
    hideMainMenu();
    hidePaintWindow();
    hideCamberWindow();
    hideUpgradeWindow();
    setWindow(selectVehicle, true);
    if (resetCamera)
        if (RotateCamera* cam = showroomCamera()) cam->resetCameraPositionAndRotation();
    playClick();
}

void MainMenuController::showPaintWindow(bool resetCamera) {
    // Must come before the hides, because it looks at which windows are still active.
    rememberReturn();
    hideMainMenu();
    hideSelectVehicle();
    hideCamberWindow();
    hideUpgradeWindow();
    setWindow(paintWindow, true);
    if (VehicleSelectController* vs = VehicleSelectController::ins) vs->resetPaintUI();
    if (resetCamera)
        if (RotateCamera* cam = showroomCamera()) cam->resetCameraPositionAndRotation();
    playClick();
}

void MainMenuController::showCamberWindow() {
    rememberReturn();
    hideMainMenu();
    hideSelectVehicle();
    hidePaintWindow();
    hideUpgradeWindow();
    setWindow(camberWindow, true);
    setWindow(wheelTouchColliders, true);
    // The camber view is a fixed pose: the car stops at the heading it was authored for.
    if (auto* stand = scene().findObjectOfType<Turntable>()) {
        stand->setSpinning(false);
        // The tap targets and camera poses below are computed from the wheels' world positions, so
        // the heading has to be settled first; otherwise they would fit the angle the turntable
        // happened to stop at.
        stand->resetHeading();
    }
    placeWheelTouchColliders();
    if (RotateCamera* cam = showroomCamera()) cam->lockCamera(true);
    // The view starts at the front axle. The window has to be active by now, since showCamberView
    // returns at once when it is not.
    showCamberView(false);
    playClick();
}

// Points the camber view at one axle: it enables that axle's left tap target, poses the camera and
// highlights the matching pill. Does nothing while the window is closed, so the axle buttons
// cannot move the camera from elsewhere.
void MainMenuController::showCamberView(bool fromBehind) {
    if (!camberWindow || !camberWindow->activeInHierarchy()) return;
    camberFromBehind_ = fromBehind;
    // Only the wheel in view takes taps: a ray through the body must not reach the wheels behind it.
    if (SceneObject* targets = wheelTouchColliders.get())
        for (int i = 0; i < targets->childCount(); ++i) targets->child(i).setActive(i == (fromBehind ? 2 : 0));
    // The poses are recomputed before the camera copies one, so the view fits the current car and
    // not the one shown last.
    placeCamberCameras();
    if (RotateCamera* cam = showroomCamera()) {
        // A scene without the rear pose keeps the front one for both.
        SceneObject* pose = fromBehind && camberRearCameraPosition ? camberRearCameraPosition.get() : camberCameraPosition.get();
        // With neither pose in the scene the camera stays where it is and only the field of view
        // changes.
        if (pose) cam->setCameraPositionAndRotation(pose->transform().position(), pose->transform().rotation());
        cam->setCameraFOV(kCamberFov);
    }
    if (SceneObject* w = camberWindow.get()) {
        auto mark = [&](const char* pill, bool on) {
            if (SceneObject* o = w->find(pill))
                if (auto* image = o->getComponent<Image>()) image->setColor(on ? kViewOn : kViewOff);
        };
        mark("Values/FrontText", !fromBehind);
        mark("Values/RearText", fromBehind);
        if (Text* t = textAt(w, "WheelMarker/Tag/Text")) t->setText(fromBehind ? "REAR" : "FRONT");
    }
    updateCamberLabels();
}

void MainMenuController::showUpgradeWindow() {
    rememberReturn();
    hideSelectVehicle();
    hidePaintWindow();
    hideCamberWindow();
    hideTrackWindow();
    // Filled in while the window is still hidden, so it never opens with the levels of a previous
    // car.
    updateUpgradeBars();
    setWindow(upgradeWindow, true);
}

// Records no return window: the back key leads from the tracks to the main menu.
void MainMenuController::showTrackWindow() {
    hideMainMenu();
    hideSelectVehicle();
    hidePaintWindow();
    hideCamberWindow();
    setWindow(trackWindow, true);
    if (SceneObject* w = trackWindow.get())
        if (auto* tracks = w->getComponentInChildren<TrackController>(true)) tracks->updateTracks();
}

// Moves the tap targets onto the current car's wheels. The child order, front left, front right,
// rear left, rear right, is a contract: showCamberView and placeWheelMarkers pick the left wheels
// as children 0 and 2.
void MainMenuController::placeWheelTouchColliders() {
    SceneObject* targets = wheelTouchColliders.get();
    VehicleSelectController* vs = VehicleSelectController::ins;
    CarSetup* car = vs ? vs->getCurrentVehicleSetup() : nullptr;
    WheelTransform* wheels = car ? car->getWheelTransformScript() : nullptr;
    if (!targets || !wheels) return;
    // Each target sits on its wheel: the camber views look along the car, so the whole tyre is the
    // place to tap.
    auto place = [&](int child, const Ref<SceneObject>& wheel) {
        // A scene with fewer targets, or a car lacking a wheel, leaves that target where it was.
        if (child >= targets->childCount() || !wheel) return;
        targets->child(child).transform().setPosition(wheel->transform().position());
    };
    place(0, wheels->FL);
    place(1, wheels->FR);
    place(2, wheels->RL);
    place(3, wheels->RR);
}

void MainMenuController::placeCamberCameras() {
    // Every car has its own wheelbase and track, so each view is set up on the shown car's left
    // wheel of its axle: low, just outside the body and a few metres ahead of (or behind) the wheel,
    // looking back along the car at it. End-on, the lean shows; the bumper does not hide the tyre.
    VehicleSelectController* vs = VehicleSelectController::ins;
    CarSetup* car = vs ? vs->getCurrentVehicleSetup() : nullptr;
    WheelTransform* wheels = car ? car->getWheelTransformScript() : nullptr;
    SceneObject* root = vs ? vs->getVehicleRoot(vs->currentVehicleIndex) : nullptr;
    // Without a wheel script or vehicle root both poses keep their earlier positions, and the
    // camera still uses those.
    if (!wheels || !root) return;
    const Transform& body = root->transform();
    auto place = [&](const Ref<SceneObject>& pose, const Ref<SceneObject>& wheel, float ahead) {
        if (!pose || !wheel) return;
        const Vec3 w = wheel->transform().position();
        // On a level car the eye's offset from the wheel, along right, up and forward, is
        // (-kCamberViewOutside, kCamberViewRise, kCamberViewDistance) for the front view. The rear
        // view passes ahead = -1, which only flips the last term. The minus on right puts the eye
        // on the left side, which is why the left wheels are used.
        const Vec3 eye = w - body.right() * kCamberViewOutside + Vec3::up() * kCamberViewRise + body.forward() * (ahead * kCamberViewDistance);
        pose->transform().setPosition(eye);
        pose->transform().setRotation(Quat::lookRotation(w - eye, Vec3::up()));
    };
    place(camberCameraPosition, wheels->FL, 1);
    place(camberRearCameraPosition, wheels->RL, -1);
}

void MainMenuController::placeWheelMarkers() {
    // The rings over the tap targets show where a tap changes the camber.
    Camera* cam = Camera::main(scene());
    Canvas* c = canvas.get();
    SceneObject* targets = wheelTouchColliders.get();
    if (!cam || !c || !targets || !camberWindow) return;
    auto place = [&](const char* marker, int child) {
        SceneObject* m = camberWindow->find(marker);
        auto* r = m ? m->getComponent<RectTransform>() : nullptr;
        if (!r || child >= targets->childCount()) return;
        // Projected with the canvas's own screen size, so the point is in the same space that
        // screenToCanvas converts from.
        const Vec3 p = cam->worldToScreenPoint(targets->child(child).transform().position(), c->screenSize());
        r->setAnchoredPosition(c->screenToCanvas({p.x, p.y}));
    };
    // The ring marks the wheel in view.
    place("WheelMarker", camberFromBehind_ ? 2 : 0);
}

// Shows x as the front axle and y as the rear: a pair of (8, 16) reads "FRONT  8°" and "REAR
// 16°".
void MainMenuController::updateCamberLabels() {
    VehicleSelectController* vs = VehicleSelectController::ins;
    CarSetup* car = vs ? vs->getCurrentVehicleSetup() : nullptr;
    if (!car || !camberWindow) return;
    const Vec2 camber = car->getCamberValue();
    if (Text* t = textAt(camberWindow.get(), "Values/FrontText")) t->setText("FRONT  " + format::f0(camber.x) + "\u00b0");
    if (Text* t = textAt(camberWindow.get(), "Values/RearText")) t->setText("REAR  " + format::f0(camber.y) + "\u00b0");
}

void MainMenuController::rememberReturn() {
    const bool paintCamberOrUpgradeOpen = (paintWindow && paintWindow->activeSelf()) || (camberWindow && camberWindow->activeSelf()) ||
                                          (upgradeWindow && upgradeWindow->activeSelf());
    // The guard keeps the first answer while the player moves between these windows. Selection to
    // paint stores true; paint to camber finds paint still active and leaves it. Without the guard
    // the second step would store false, because the selection window is hidden by then.
    if (!paintCamberOrUpgradeOpen) returnToSelect_ = selectVehicle && selectVehicle->activeSelf();
}

// Leaves paint, camber or upgrade for the window recorded by rememberReturn. The hiding, and with
// it the storing of paint and camber, happens inside the show method called.
void MainMenuController::closeCustomization() {
    if (returnToSelect_) showSelectVehicle(false);
    else showMainMenu(false);
    returnToSelect_ = false;
}

void MainMenuController::closeTestWindow() { setWindow(testWindow, false); }

void MainMenuController::showTestWindow(const std::string& testType) {
    SceneObject* w = testWindow.get();
    if (!w) return;
    if (Button* b = buttonAt(w, "TestButton")) {
        // One button serves both tests, so the listener of the last opening goes first; otherwise
        // a click could start both loads. An unknown testType leaves the button without any
        // action.
        b->onClick.removeAllListeners();
        if (testType == "Test_Track") b->onClick.addListener(*this, [this] { loadTestTrack(); });
        else if (testType == "Test_Car") b->onClick.addListener(*this, [this] { loadTestCar(); });
    }
    w->setActive(true);
}

// ---------------------------------------------------------------------------------------------
// Owned and purchase controls

void MainMenuController::showOwnedUI() {
    // Two different panels share the name "BottomPanel", one in the selection window and one
    // directly on the canvas; the root argument tells them apart.
    setActiveAt(selectVehicle.get(), "BottomPanel", true);
    setActiveAt(canvasObject.get(), "BottomPanel", true);
    setActiveAt(canvasObject.get(), "BottomPanel/PlayButton", true);
    setActiveAt(selectVehicle.get(), "PurchasePanel", false);
}

// Shows the price in place of the controls for an owned car. On the canvas only the play button is
// hidden, not its whole panel, so showOwnedUI must turn both back on.
void MainMenuController::showPurchaseUI(int carPrice) {
    setActiveAt(selectVehicle.get(), "BottomPanel", false);
    setActiveAt(canvasObject.get(), "BottomPanel/PlayButton", false);
    if (Text* t = textAt(selectVehicle.get(), "PurchasePanel/PurchaseButton/Text")) t->setText(format::n0(carPrice));
    setActiveAt(selectVehicle.get(), "PurchasePanel", true);
    // Decided at the moment of this call: an ad that finishes loading later does not bring the
    // button up until the purchase controls are shown again.
    setActiveAt(selectVehicle.get(), "PurchasePanel/TestDriveButton", PrimaryAds::ins && PrimaryAds::ins->isRewardedAdLoaded());
}

// ---------------------------------------------------------------------------------------------
// Money and experience

int MainMenuController::getMoney() const { return wallet::balance(Balance::Money); }
int MainMenuController::getXP() const { return wallet::balance(Balance::XP); }

void MainMenuController::updateMoney() {
    const int money = getMoney();
    if (Text* t = moneyText.get()) {
        t->setText(format::n0(money));
        // Zero already counts as red; green starts at a balance of 1.
        t->setColor(money > 0 ? Color{0, 1, 0, 1} : Color{1, 0, 0, 1});
    }
}

void MainMenuController::updateXP() {
    if (Text* t = xpText.get()) t->setText(format::n0(getXP()));
}

// ---------------------------------------------------------------------------------------------
// Upgrades

void MainMenuController::setBar(const char* bar, float level, int stepPrice) {
    SceneObject* b = upgradeWindow ? upgradeWindow->find(std::string("UpgradePanel/Bg/") + bar) : nullptr;
    if (!b) return;
    if (SceneObject* fill = b->find("Fill"))
        if (auto* image = fill->getComponent<Image>()) image->setFillAmount(level * 0.05f);
    // Each level is 0.05 of the bar, so level 7 fills 0.35 and level 20 fills it. The factor here
    // and the "/20" label both repeat CarSetup::kMaxUpgrade as literals and have to change
    // together with it.
    const bool full = level * 0.05f >= 1.0f;
    // A bar below the top shows its button again: the window may have hidden it for another car.
    setActiveAt(b, "UpgradeButton", !full);
    setActiveAt(b, "MaxText", full);
    // Uses the same upgradePrice call as buyUpgrade, so the price on the button is the price
    // charged.
    if (Text* t = textAt(b, "UpgradeButton/Text")) t->setText(format::n0(upgradePrice(level, stepPrice)));
    if (Text* t = textAt(b, "LevelText")) t->setText(format::f0(level) + "/20");
}

void MainMenuController::updateUpgradeBars() {
    VehicleSelectController* vs = VehicleSelectController::ins;
    CarSetup* car = vs ? vs->getCurrentVehicleSetup() : nullptr;
    if (!car) return;
    for (const UpgradeKind& kind : kUpgrades) setBar(kind.bar, (car->*kind.level)(), kind.stepPrice);
}

// Buys one level of the upgrade in row `which`. The refusals come before any money moves: a bad
// index or a full upgrade returns silently, and a short balance opens a message with the missing
// amount.
void MainMenuController::buyUpgrade(int which) {
    VehicleSelectController* vs = VehicleSelectController::ins;
    CarSetup* car = vs ? vs->getCurrentVehicleSetup() : nullptr;
    if (!car || which < 0 || which >= static_cast<int>(std::size(kUpgrades))) return;
    const UpgradeKind& kind = kUpgrades[which];
    if (!(car->*kind.canUpgrade)()) return;
    // Taken before the level rises, since the price follows the next level: at level 4 the step
    // costs five times stepPrice, and reading it after the upgrade would give six.
    const int price = upgradePrice((car->*kind.level)(), kind.stepPrice);
    if (getMoney() < price) {
        showMessageDialog(notEnoughFunds(price - getMoney()));
        return;
    }
    // The price and the step in one commit: a kill between them must not take the money alone.
    wallet::buy(Balance::Money, price, [&] {
        updateMoney();
        (car->*kind.upgrade)();
    });
    // The level is read back from the car, so the bar and the next price show what the car really
    // holds after the purchase.
    setBar(kind.bar, (car->*kind.level)(), kind.stepPrice);
    playClick();
}

void MainMenuController::buyTopSpeedUpgrade() { buyUpgrade(0); }
void MainMenuController::buyAccelerationUpgrade() { buyUpgrade(1); }
void MainMenuController::buyBrakesUpgrade() { buyUpgrade(2); }

// ---------------------------------------------------------------------------------------------
// Buying a car

void MainMenuController::OnPurchaseVehicleClicked() {
    VehicleSelectController* vs = VehicleSelectController::ins;
    CarSetup* car = vs ? vs->getCurrentVehicleSetup() : nullptr;
    if (!car) return;
    playClick();
    // A balance equal to the price is enough. With 900 against a price of 1000 the message names
    // the missing 100.
    if (getMoney() < car->price) {
        showMessageDialog(notEnoughFunds(car->price - getMoney()));
        return;
    }
    // Nothing is paid yet; the money moves only when the player confirms and purchaseVehicle runs.
    showConfirmationDialog(kBuyVehicle, [this] { purchaseVehicle(); }, [this] { closeConfirmationDialog(); });
}

std::string MainMenuController::notEnoughFunds(int missing) {
    return std::string(kNotEnoughFunds) + "\nYOU NEED " + format::n0(missing) + " MORE.";
}

// Looks up the car and checks the balance again, since time has passed while the dialog was open.
// The dialog closes in either case, so a purchase that no longer qualifies ends without a message.
void MainMenuController::purchaseVehicle() {
    VehicleSelectController* vs = VehicleSelectController::ins;
    CarSetup* car = vs ? vs->getCurrentVehicleSetup() : nullptr;
    if (car && vs && getMoney() >= car->price)
        // The price and the car in one commit: a kill between them must not take the money alone.
        wallet::buy(Balance::Money, car->price, [&] {
            updateMoney();
            vs->OnVehiclePurchased(vs->currentVehicleIndex);
        });
    closeConfirmationDialog();
}

// ---------------------------------------------------------------------------------------------
// Dialogs

void MainMenuController::showConfirmationDialog(const std::string& message, std::function<void()> yesCallback,
                                                std::function<void()> noCallback) {
    // The callbacks passed from this class close the dialog themselves; a new caller should do
    // likewise.
    dialog::showConfirmation(confirmationDialog.get(), kDialogPanel, *this, message, std::move(yesCallback),
                             std::move(noCallback));
}

void MainMenuController::closeConfirmationDialog() { dialog::closeConfirmation(confirmationDialog.get(), kDialogPanel); }

void MainMenuController::showMessageDialog(const std::string& message) {
    dialog::showMessage(messageDialog.get(), kDialogPanel, message);
}

void MainMenuController::closeMessageDialog() { dialog::closeMessage(messageDialog.get(), kDialogPanel); }

// Handles one layer per press, from the top down: dialogs, settings, the test window, then the
// garage windows. Changing the order would close a window underneath one that still covers it.
// Returns true when the press was used.
bool MainMenuController::OnBack() {
    auto open = [](const Ref<SceneObject>& w) { return w && w->activeInHierarchy(); };
    if (loading) return true;  // nothing to go back to while the next scene loads
    if (open(messageDialog)) {
        closeMessageDialog();
        return true;
    }
    if (open(confirmationDialog)) {
        dialog::answerNo(confirmationDialog, kDialogPanel);
        return true;
    }
    if (SettingsManager* settings = SettingsManager::ins)
        if (settings->settingsWindow && settings->settingsWindow->activeInHierarchy()) {
            settings->closeSettingsWindow();
            return true;
        }
    if (open(testWindow)) {
        setWindow(testWindow, false);
        return true;
    }
    for (const Ref<SceneObject>* w : {&selectVehicle, &paintWindow, &camberWindow, &upgradeWindow, &trackWindow})
        if (open(*w)) {
            // Goes to the main menu even if the window was opened from car selection; returning
            // there is closeCustomization's job. The hides inside still store paint and camber.
            showMainMenu(false);
            return true;
        }
    // Back on the garage's own screen is the way out of the game: asked first, since it is one
    // press away from every window.
    if (open(mainMenu)) {
        showConfirmationDialog(
            "DO YOU WANT TO QUIT THE GAME?",
            [this] {
                // Closed before the request, so the dialog is not left on screen if the program
                // does not end at once.
                closeConfirmationDialog();
                platform::requestQuit();
            },
            [this] { closeConfirmationDialog(); });
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Touch input and the camber taps

void MainMenuController::checkInput() {
    // The flags describe this frame alone, so a press is seen as clicked exactly once. Only the
    // first finger is followed.
    clicked = released = moved = false;
    if (Input::touchCount() > 0) {
        const Touch& t = Input::getTouch(0);
        const Vec3 p{t.position.x, t.position.y, 0};
        if (t.phase == TouchPhase::Began) {
            clicked = true;
            clickPos = previousPos = p;
        } else if (t.phase == TouchPhase::Moved) {
            moved = true;
            movePos = p;
        } else if (t.phase == TouchPhase::Ended) {
            released = true;
            releasePos = p;
        }
    }
    const bool overUi = (clicked || moved || released) && IsPointerOverUIObject();
    if (clicked && !overUi && camberWindow && camberWindow->activeInHierarchy()) checkWheelTouch();
    // Cleared after the camber check, which has its own overUi test. A drag over the interface
    // keeps moved set; only presses and releases are swallowed.
    if (overUi) clicked = released = false;
}

void MainMenuController::checkWheelTouch() {
    Camera* cam = Camera::main(scene());
    PhysicsWorld* physics = scene().findSystem<PhysicsWorld>();
    VehicleSelectController* vs = VehicleSelectController::ins;
    CarSetup* car = vs ? vs->getCurrentVehicleSetup() : nullptr;
    if (!cam || !physics || !car) return;
    Vec3 origin, direction;
    cam->screenPointToRay({clickPos.x, clickPos.y}, Input::screenSize(), origin, direction);
    RaycastHit hit;
    // The distance and layer mask limit the ray to the tap targets' layer, so a miss changes
    // nothing and plays no click.
    if (!physics->raycast(origin, direction, hit, kWheelTouchDistance, kWheelTouchLayerMask)) return;
    const SceneObject* o = hit.object();
    if (!o) return;
    // The axle is told by the hit object's name, so the targets must keep "FrontWheel" or
    // "RearWheel" in theirs. A hit on the front passes 1, which takes an axle at 8 degrees to 16.
    if (o->name().find("FrontWheel") != std::string::npos) car->toggleCamberValue(1);
    else if (o->name().find("RearWheel") != std::string::npos) car->toggleCamberValue(0);
    else return;
    updateCamberLabels();
    playClick();
}

// ---------------------------------------------------------------------------------------------
// Settings

void MainMenuController::OnSettingsLoaded() {
    // Applied on each settings load, so the garage keeps its own shadow distance of 20.
    if (SettingsManager::ins) SettingsManager::ins->setShadowDistance(20);
}

// Reloads the garage scene itself, so its objects are created again under the new quality. A scene
// with a negative build index is loaded by name.
void MainMenuController::OnQualityChanged() {
    if (SceneManager* m = scene().manager()) {
        if (scene().buildIndex() >= 0) m->loadScene(scene().buildIndex());
        else m->loadScene(scene().name());
    }
}

}  // namespace cs
