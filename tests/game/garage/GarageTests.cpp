// The shipped garage scene: purchases, upgrades, camber taps, the showroom's browsing, the launches
// and their hand-over keys, paid test drives and the track buttons.

#include <filesystem>

#include <cmath>

#include "core/ads/OfflineAdNetwork.h"
#include "core/foundation/Format.h"
#include "core/input/Input.h"
#include "core/platform/Quit.h"
#include "core/prefs/PreferenceStore.h"
#include "core/render/Camera.h"
#include "core/scene/SceneManager.h"
#include "core/ui/Button.h"
#include "core/ui/Image.h"
#include "core/ui/RectTransform.h"
#include "core/ui/Slider.h"
#include "core/ui/Text.h"
#include "core/ui/Toggle.h"
#include "effects/LensFlareBlink.h"
#include "game/GameScene.h"
#include "game/KillPoints.h"
#include "garage/CarSetup.h"
#include "garage/MainMenuController.h"
#include "garage/RotateCamera.h"
#include "garage/Track.h"
#include "garage/Turntable.h"
#include "garage/VehicleSelectController.h"
#include "services/PrimaryAds.h"
#include "settings/SettingsManager.h"

namespace cs::test {
namespace {

// at(), label() and shown() put this in front of their argument, so the tests name UI objects from
// the canvas down. Objects outside the canvas, such as "WheelTouchColliders", are looked up by
// their own path instead.
constexpr const char* kCanvas = "Main/Canvas/";

// A test seeds the preference store, calls open() to load the real MainMenu scene, then works the
// UI by object path and reads labels, visibility and stored keys. open() may run several times in
// a test. It overwrites "Money" and "XP" on each call, so other keys have to be set before it and
// the controller reference taken anew from its result.
class Garage : public GameScene {
protected:
    // The shipped content is copied into the fixture's own content directory. Without
    // overwrite_existing, std::filesystem::copy reports an error for a file that is already there.
    Garage() {
        std::filesystem::copy(COUNTERSTEER_CONTENT_DIR, content,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
    // The scene goes first, while the ad service is still installed, and the service is
    // uninstalled next. The network member is destroyed only after this body, so the installed
    // pointer is cleared before its object dies.
    ~Garage() override {
        engine.scenes().activate(nullptr);
        ads::AdServices::install(nullptr);
    }
    /// The garage with `money` and `xp` in the store; the ad network answers with `adFill`.
    MainMenuController& open(int money = 0, int xp = 0, float adFill = 1.0f) {
        // A second open() in the same test destroys the earlier network here, so the install has
        // to follow before anything asks for an ad. A rewarded video lasts one second, which the
        // test drive test builds its steps on.
        network = std::make_unique<ads::OfflineAdNetwork>(ads::OfflineAdSettings{.fill = adFill, .latency = 0.1f, .rewardedSeconds = 1.0f});
        ads::AdServices::install(network.get());
        // The money and experience have to be stored before the scene loads: the garage reads the
        // money once, when it opens, so a later write to the key would not reach the menu.
        Prefs::setInt("Money", money);
        Prefs::setInt("XP", xp);
        keepStored();
        EXPECT_TRUE(engine.scenes().loadBuildList());
        EXPECT_TRUE(engine.scenes().loadSceneNow("MainMenu"));
        frames(15);  // the ad network answers
        return *MainMenuController::ins;
    }
    static VehicleSelectController& showroom() { return *VehicleSelectController::ins; }
    // Inactive objects are found too, so a hidden window's contents can be inspected. A path that
    // does not exist gives null, which press() reports but direct users of at() have to rule out
    // themselves.
    SceneObject* at(const std::string& path) { return scene().findIncludingInactive(kCanvas + path); }
    // Clicks the Button component directly, with no touch event and no check that the button is
    // visible, so a test that cares about visibility checks shown() first. A failed ASSERT in here
    // leaves only this helper; the calling test goes on.
    void press(const std::string& path) {
        SceneObject* o = at(path);
        ASSERT_NE(o, nullptr) << path;
        o->getComponent<Button>()->click();
    }
    std::string label(const std::string& path) { return textOf(kCanvas + path); }
    bool shown(const std::string& path) { return active(kCanvas + path); }
    /// The build list without the gameplay scenes: a launch's scene then cannot load.
    void withoutGameScenes() { engine.scenes().setBuildList({"MainMenu"}); }

    // The fixture owns the network because AdServices is handed a plain pointer, and because tests
    // close a running video through it.
    std::unique_ptr<ads::OfflineAdNetwork> network;
};

// The two amounts sit on either side of the price: 12,000 leaves 0 after the sale, 11,999 is
// refused with 1 missing. Together they pin the comparison to "at least the price".
TEST_F(Garage, ACarCostingExactlyTheMoneyIsBoughtAndOneCoinShortIsRefused) {
    // Car 1 costs 12,000.
    for (const int money : {12000, 11999}) {
        SCOPED_TRACE(money);
        // The first pass buys the car. Without this the second pass would find it owned and have
        // no purchase to refuse.
        Prefs::deleteKey("Kaiju_Owned");
        MainMenuController& menu = open(money);
        press("MainMenuWindow/CarsButton");
        showroom().nextVehicle();
        ASSERT_EQ(showroom().currentVehicleIndex, 1);
        EXPECT_TRUE(shown("SelectVehicleWindow/PurchasePanel"));
        EXPECT_FALSE(shown("BottomPanel/PlayButton")) << "no race in a car not owned";
        EXPECT_EQ(label("SelectVehicleWindow/PurchasePanel/PurchaseButton/Text"), "12,000");
        press("SelectVehicleWindow/PurchasePanel/PurchaseButton");
        // A refusal has to leave both the money and the ownership key as they were. The checks
        // after this block are for a completed sale, so this pass skips them.
        if (money < 12000) {
            EXPECT_TRUE(shown("MessageDialog"));
            EXPECT_EQ(label("MessageDialog/Text"), "YOU DON'T HAVE ENOUGH FUNDS.\nYOU NEED 1 MORE.") << "what is missing";
            EXPECT_FALSE(shown("ConfirmationDialog"));
            EXPECT_EQ(menu.getMoney(), money);
            EXPECT_EQ(Prefs::getInt("Kaiju_Owned", 0), 0);
            continue;
        }
        ASSERT_TRUE(shown("ConfirmationDialog"));
        EXPECT_EQ(label("ConfirmationDialog/Text"), "DO YOU WANT TO BUY THIS VEHICLE?");
        // The purchase button only opens the question. Money and ownership change on this click,
        // which is why the stored values are checked after it.
        press("ConfirmationDialog/YesButton");
        expectSaved("the purchase");
        EXPECT_EQ(Prefs::getInt("Money", -1), 0);
        EXPECT_EQ(Prefs::getInt("Kaiju_Owned", 0), 1);
        EXPECT_FALSE(shown("ConfirmationDialog"));
        EXPECT_EQ(showroom().selectedVehicleIndex, 1) << "the car bought is the player's choice";
        EXPECT_TRUE(shown("BottomPanel/PlayButton"));
        const Color c = at("TopPanel/Money/Text")->getComponent<Text>()->color;
        EXPECT_EQ(c.r, 1.0f) << "no money left reads red";
        EXPECT_EQ(c.g, 0.0f);
    }
}

// Each row stores a level, opens the garage with exactly the price of the next step and buys it,
// which leaves 0. The prices grow with the level: the top speed step costs 100 at level 0 and
// 2,000 at level 19, twenty times as much, and brakes go from 50 to 1,000 in the same way.
TEST_F(Garage, UpgradesCostTheirStepAndStopAtTwenty) {
    struct Case {
        const char* name;
        const char* bar;
        const char* key;
        // The level held before the purchase. It is a float because the upgrade keys are stored as
        // floats.
        float level;
        int price;
        // A member pointer lets one loop body drive the three different buy methods.
        void (MainMenuController::*buy)();
    };
    for (const Case& c : {Case{"top speed 0", "TopSpeedBar", "Kestrel_TopSpeedUpgrade", 0, 100, &MainMenuController::buyTopSpeedUpgrade},
                          Case{"top speed 19", "TopSpeedBar", "Kestrel_TopSpeedUpgrade", 19, 2000, &MainMenuController::buyTopSpeedUpgrade},
                          Case{"acceleration 19", "AccelerationBar", "Kestrel_AccelerationUpgrade", 19, 2000,
                               &MainMenuController::buyAccelerationUpgrade},
                          Case{"brakes 0", "BrakesBar", "Kestrel_BrakesUpgrade", 0, 50, &MainMenuController::buyBrakesUpgrade},
                          Case{"brakes 19", "BrakesBar", "Kestrel_BrakesUpgrade", 19, 1000, &MainMenuController::buyBrakesUpgrade}}) {
        SCOPED_TRACE(c.name);
        // Stored before open(), so that the garage loads the car with this level already on it.
        Prefs::setFloat(c.key, c.level);
        MainMenuController& menu = open(c.price);
        menu.showUpgradeWindow();
        const std::string bar = std::string("UpgradeWindow/UpgradePanel/Bg/") + c.bar;
        EXPECT_EQ(label(bar + "/UpgradeButton/Text"), format::n0(c.price));
        (menu.*c.buy)();
        EXPECT_EQ(menu.getMoney(), 0);
        EXPECT_EQ(Prefs::getFloat(c.key, -1), c.level + 1);
        expectSaved("an upgrade");
        // Twenty steps fill the bar, so one step is 0.05: level 1 shows 0.05 and level 20 shows 1.
        EXPECT_FLOAT_EQ(at(bar + "/Fill")->getComponent<Image>()->fillAmount, (c.level + 1) * 0.05f);
        EXPECT_EQ(shown(bar + "/UpgradeButton"), c.level + 1 < 20) << "a full bar hides its button";
        // One more: at 20 nothing happens and nothing is said, with money enough for it (the garage
        // opened again: it reads the money once); below 20 the money is short.
        if (c.level + 1 >= 20) {
            keepStored();
            MainMenuController& again = open(5000);
            again.showUpgradeWindow();
            (again.*c.buy)();
            EXPECT_EQ(Prefs::getFloat(c.key, -1), 20.0f);
            EXPECT_FALSE(shown("MessageDialog"));
            EXPECT_EQ(again.getMoney(), 5000) << "nothing paid at the top";
            EXPECT_EQ(Prefs::getInt("Money", -1), 5000);
        } else {
            (menu.*c.buy)();
            EXPECT_TRUE(shown("MessageDialog")) << "0 money left";
            // Dividing the price by level + 1 gives back the base price, here 100 / 1 or 50 / 1,
            // since only the rows starting at level 0 come this way. With no money left, the
            // amount reported missing is the whole price of the next step.
            const int next = MainMenuController::upgradePrice(c.level + 1, c.price / static_cast<int>(c.level + 1));
            EXPECT_EQ(label("MessageDialog/Text"), "YOU DON'T HAVE ENOUGH FUNDS.\nYOU NEED " + format::n0(next) + " MORE.");
            EXPECT_EQ(Prefs::getFloat(c.key, -1), c.level + 1);
        }
        Prefs::deleteKey(c.key);
        keepStored();
    }
}

// A kill at any point of a purchase leaves the money and what it bought together: the car (12,000),
// then one step of each upgrade (100, 100, 50).
TEST_F(Garage, AKillDuringAPurchaseOrAnUpgradeNeverTakesTheMoneyAlone) {
    // Exactly the sum of the four purchases: 12,000 + 100 + 100 + 50. The balance therefore ends
    // at 0, as the last check expects.
    constexpr int kStart = 12250;
    MainMenuController& menu = open(kStart);
    press("MainMenuWindow/CarsButton");
    showroom().nextVehicle();
    press("SelectVehicleWindow/PurchasePanel/PurchaseButton");
    {
        // Made after the purchase button was pressed, so it covers just the confirming click. The
        // braces end it before the upgrades make recorders of their own.
        KillPoints kills;
        press("ConfirmationDialog/YesButton");
        // The check returns no text for a store that adds up, and otherwise a description of what
        // is torn. With owned 0 the money has to be 12,250, with owned 1 it has to be 250; 250
        // without the car is reported.
        kills.expectEach([](const PreferenceStore& s) -> std::string {
            const int money = s.getInt("Money", -1), owned = s.getInt("Kaiju_Owned", 0);
            if (money == kStart - 12000 * owned) return {};
            return "money " + std::to_string(money) + (owned ? " with the car" : " without the car");
        });
        // Without this the test would also pass if the click stored nothing, since the untouched
        // state is a valid one.
        EXPECT_EQ(kills.last().getInt("Kaiju_Owned", 0), 1);
    }
    struct Upgrade {
        const char* key;
        void (MainMenuController::*buy)();
        int price;
    };
    // The balance before the upgrade being tested: 250, then 150, then 50. The keys belong to
    // Kaiju because the car just bought is the one on display and the chosen one.
    int money = kStart - 12000;
    for (const Upgrade& u : {Upgrade{"Kaiju_TopSpeedUpgrade", &MainMenuController::buyTopSpeedUpgrade, 100},
                             Upgrade{"Kaiju_AccelerationUpgrade", &MainMenuController::buyAccelerationUpgrade, 100},
                             Upgrade{"Kaiju_BrakesUpgrade", &MainMenuController::buyBrakesUpgrade, 50}}) {
        SCOPED_TRACE(u.key);
        KillPoints kills;
        (menu.*u.buy)();
        kills.expectEach([&](const PreferenceStore& s) -> std::string {
            const int now = s.getInt("Money", -1);
            const float level = s.getFloat(u.key, 0);
            // Level 0 has to go with the old balance and level 1 with the balance less one step.
            // For the first upgrade that means 250 at level 0 or 150 at level 1.
            if (now == money - static_cast<int>(level) * u.price) return {};
            return "money " + std::to_string(now) + " at upgrade level " + std::to_string(level);
        });
        EXPECT_EQ(kills.last().getFloat(u.key, 0), 1.0f);
        money -= u.price;
    }
    EXPECT_EQ(menu.getMoney(), 0);
}

// The expected lists hold both axles after every tap, so a tap that changed the wrong axle would
// show. The front row taps four times to see the cycle come round: 8 to 16, 0, 8 and 16 again.
TEST_F(Garage, TheCamberViewLooksAlongTheCarAndTapsCycleOnFromTheShownCamber) {
    // The car is stored at 8 degrees front and rear; a tap goes on to 16, then 0, then 8.
    struct Case {
        const char* name;
        bool fromBehind;
        const char* target;
        std::vector<float> front, rear;  // after each tap
    };
    const std::vector<Case> cases{
        {"from in front", false, "FrontWheelLeft", {16, 0, 8, 16}, {8, 8, 8, 8}},
        {"from behind", true, "RearWheelLeft", {8, 8, 8}, {16, 0, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case leaves 16 stored for the front axle. Removing the keys lets the second
        // case start from the car's own 8 degrees again.
        Prefs::deleteKey("Kestrel_CamberValueFront");
        Prefs::deleteKey("Kestrel_CamberValueRear");
        keepStored();
        MainMenuController& menu = open();
        step(1.0f);  // the turntable has turned the car a little
        press("MainMenuWindow/CamberButton");
        if (c.fromBehind) press("CamberWindow/Values/RearText");
        frames(2);
        EXPECT_EQ(menu.isCamberViewFromBehind(), c.fromBehind);
        Turntable& stand = *scene().findObjectOfType<Turntable>();
        EXPECT_FALSE(stand.isSpinning());
        RotateCamera& cam = *scene().findObjectOfType<RotateCamera>();
        Camera& camera = *cam.getComponent<Camera>();
        EXPECT_TRUE(cam.isLocked());
        EXPECT_EQ(camera.fieldOfView, 30.0f);
        // Camber leans a wheel about the car's length: only a view along the car shows it.
        const Transform& car = showroom().getVehicleRoot(0)->transform();
        // Both directions are unit vectors, so the dot product is 1 when they agree and -1 when
        // they oppose. From in front the camera faces against the car, near -1. From behind it is
        // near 1, and the sign is turned so that one limit serves both. The limit of -0.95 allows
        // about 18 degrees off the axis.
        const float along = Vec3::dot(cam.transform().forward(), car.forward());
        EXPECT_LT(c.fromBehind ? -along : along, -0.95f) << "the camera looks along the car from the end of the axle it changes";
        // Only the wheel in view takes a tap, and the ring is on it.
        SceneObject* targets = scene().findIncludingInactive("WheelTouchColliders");
        for (int i = 0; i < targets->childCount(); ++i)
            EXPECT_EQ(targets->child(i).activeInHierarchy(), targets->child(i).name() == c.target) << targets->child(i).name();
        // The z of the projected point tells whether the wheel lies before the camera, and has to
        // be positive for x to mean a place in the view. The x then has to fall within the middle
        // half of the screen's width.
        const Vec3 wheel = camera.worldToScreenPoint(scene().findIncludingInactive(std::string("WheelTouchColliders/") + c.target)->transform().position(),
                                                     Input::screenSize());
        EXPECT_GT(wheel.z, 0) << "in front of the camera";
        EXPECT_NEAR(wheel.x, Input::screenSize().x / 2, Input::screenSize().x / 4) << "in the middle of the view";
        EXPECT_EQ(label("CamberWindow/WheelMarker/Tag/Text"), c.fromBehind ? "REAR" : "FRONT");
        // Goes through real touch input, unlike press(), because the wheels are scene objects and
        // not buttons. The wheel is projected anew for each tap, and down and up get a frame each
        // so that both are handled.
        auto tap = [&](const char* target) {
            const Vec3 world = scene().findIncludingInactive(std::string("WheelTouchColliders/") + target)->transform().position();
            const Vec3 p = camera.worldToScreenPoint(world, Input::screenSize());
            Input::push(InputEvent::touch(InputEvent::Type::TouchDown, 0, {p.x, p.y}));
            frames(1);
            Input::push(InputEvent::touch(InputEvent::Type::TouchUp, 0, {p.x, p.y}));
            frames(1);
        };
        // getCamberValue() holds the front axle in x and the rear axle in y.
        CarSetup& setup = *showroom().getCurrentVehicleSetup();
        std::vector<float> front, rear;
        for (size_t i = 0; i < c.front.size(); ++i) {
            tap(c.target);
            front.push_back(setup.getCamberValue().x);
            rear.push_back(setup.getCamberValue().y);
        }
        EXPECT_EQ(front, c.front);
        EXPECT_EQ(rear, c.rear);
        EXPECT_EQ(label("CamberWindow/Values/FrontText"), "FRONT  " + format::f0(c.front.back()) + "\u00b0");
        EXPECT_EQ(label("CamberWindow/Values/RearText"), "REAR  " + format::f0(c.rear.back()) + "\u00b0");
        // The labels are checked before this call and the stored keys after it, since leaving the
        // window is what writes the camber. It also gives the camera and the turntable back to the
        // showroom.
        menu.showMainMenu(false);
        EXPECT_FALSE(cam.isLocked());
        EXPECT_TRUE(stand.isSpinning());
        EXPECT_EQ(camera.fieldOfView, 50.0f);
        EXPECT_EQ(Prefs::getFloat("Kestrel_CamberValueFront", -1), c.front.back()) << "leaving the window stores the camber";
        EXPECT_EQ(Prefs::getFloat("Kestrel_CamberValueRear", -1), c.rear.back());
        EXPECT_FALSE(active("WheelTouchColliders"));
    }
}

// Browsing may show cars that are not owned, so the car on display and the chosen one can differ.
// For each way of browsing the test checks that going back shows the last owned car seen, and that
// a launch stores that same car.
TEST_F(Garage, TheMainMenuReturnsToTheChosenCarAndPlayRacesIt) {
    // Cars: 0 Kestrel (free), 1 Kaiju 12,000, 2 Voyager 20,000, 3 Mule 30,000.
    struct Case {
        const char* name;
        int stored;                             // "SelectedVehicle" when the garage opens
        std::vector<const char*> owned;         // bought before
        int money;
        std::function<void()> browse;           // in the car list
        bool escape;                            // back with the back key instead of the BACK button
        int expected;                           // shown by the main menu, raced by PLAY
    };
    // Makes a browse step that moves n cars on. With Voyager owned, three steps from car 0 pass 1,
    // 2 and 3: car 2 becomes the choice, car 3 is only shown, so 2 is expected.
    auto next = [](int n) { return [n] { for (int i = 0; i < n; ++i) VehicleSelectController::ins->nextVehicle(); }; };
    auto buyNext = [this] {
        VehicleSelectController::ins->nextVehicle();
        press("SelectVehicleWindow/PurchasePanel/PurchaseButton");
        press("ConfirmationDialog/YesButton");
    };
    const std::vector<Case> cases{
        {"a car just bought", 0, {}, 12000,
         buyNext,
         false, 1},
        {"a car just bought, back key", 0, {}, 12000,
         buyNext,
         true, 1},
        {"an owned car, then an unowned one", 0, {"Voyager"}, 0, next(3), false, 2},
        {"only unowned cars", 0, {}, 0, next(3), false, 0},
        {"back to the first car from a stored one", 1, {"Kaiju"}, 0, [] { VehicleSelectController::ins->previousVehicle(); },
         false, 0},
        {"round the whole list", 1, {"Kaiju"}, 0, next(7), true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows that buy a car leave its ownership key behind, so the keys are cleared before the
        // row's own list is set. Kestrel is free and needs no key.
        for (const char* car : {"Kaiju", "Voyager", "Mule"}) Prefs::deleteKey(std::string(car) + "_Owned");
        for (const char* car : c.owned) Prefs::setInt(std::string(car) + "_Owned", 1);
        Prefs::setInt("SelectedVehicle", c.stored);
        MainMenuController& menu = open(c.money);
        press("MainMenuWindow/CarsButton");
        c.browse();
        if (c.escape) {
            Input::push(InputEvent::keyChange(Key::Escape, true));
            frames(1);
            Input::push(InputEvent::keyChange(Key::Escape, false));
            frames(1);
        } else {
            press("SelectVehicleWindow/BackButton");
        }
        EXPECT_TRUE(shown("MainMenuWindow"));
        EXPECT_EQ(showroom().currentVehicleIndex, c.expected) << "the main menu shows the chosen car";
        EXPECT_TRUE(showroom().getVehicleRoot(c.expected)->activeSelf());
        // Has to come after open(), which loads the full build list again.
        withoutGameScenes();
        press("BottomPanel/PlayButton");
        press("TrackWindow/Card/Tracks/Track1");
        // Checked before another frame runs: once frames pass, the failed load ends the loading
        // state.
        EXPECT_TRUE(menu.isLoading());
        EXPECT_EQ(Prefs::getInt("SelectedVehicle", -1), c.expected) << "PLAY races the chosen car";
    }
}

// No ownership key is set here, so only car 0 can be the choice while the display moves through
// the list in both directions.
TEST_F(Garage, BrowsingWrapsAndOnlyAnOwnedCarBecomesTheChoice) {
    Prefs::setInt("SelectedVehicle", -3);  // a negative stored choice starts on car 0
    MainMenuController& menu = open();
    VehicleSelectController& vs = showroom();
    EXPECT_EQ(vs.currentVehicleIndex, 0);
    vs.previousVehicle();
    EXPECT_EQ(vs.currentVehicleIndex, vs.vehicleCount() - 1);
    vs.nextVehicle();
    EXPECT_EQ(vs.currentVehicleIndex, 0);
    vs.nextVehicle();
    vs.nextVehicle();
    EXPECT_EQ(vs.currentVehicleIndex, 2);
    EXPECT_EQ(vs.selectedVehicleIndex, 0) << "an unowned car is shown, not chosen";
    // Counting the active roots catches a car left visible after browsing, which checking the
    // shown car alone would miss.
    int activeRoots = 0;
    for (int i = 0; i < vs.vehicleCount(); ++i) activeRoots += vs.getVehicleRoot(i)->activeSelf() ? 1 : 0;
    EXPECT_EQ(activeRoots, 1);
    // The shown car stands still: parked on the turntable, nothing drives it.
    const Vec3 before = vs.getVehicleRoot(2)->transform().position();
    Input::push(InputEvent::keyChange(Key::W, true));
    step(1.0f);
    Input::push(InputEvent::keyChange(Key::W, false));
    EXPECT_LT((vs.getVehicleRoot(2)->transform().position() - before).magnitude(), 1e-4f);

    withoutGameScenes();
    menu.loadTrack(3);
    menu.loadTrack(4);  // a second tap while loading is ignored
    EXPECT_EQ(Prefs::getInt("CurrentLevel", 0), 3);
    EXPECT_EQ(Prefs::getInt("SelectedVehicle", -1), 0) << "the chosen car, not the one on display";
    expectSaved("a launch");
    EXPECT_TRUE(menu.isLoading());
    EXPECT_TRUE(shown("LoadingWindow"));
    // The launch is only requested by loadTrack(). The frames let the load be tried and fail,
    // after which the menu has to take its loading window down.
    frames(2);
    EXPECT_FALSE(menu.isLoading()) << "a scene that did not load leaves the garage usable";
    EXPECT_FALSE(shown("LoadingWindow"));
}

TEST_F(Garage, TheCarListShowsEachCarsMeasuredFiguresInThePlayersUnit) {
    // The stored unit: 1 mph (the default), 2 km/h. The settings window can change it in the garage.
    for (const int unit : {1, 2}) {
        SCOPED_TRACE(unit);
        Prefs::setInt("SpeedType", unit);
        open();
        press("MainMenuWindow/CarsButton");
        VehicleSelectController& vs = showroom();
        ASSERT_EQ(static_cast<int>(vs.figures.size()), vs.vehicleCount()) << "every car has its figures";
        for (int i = 0; i < vs.vehicleCount(); ++i) {
            SCOPED_TRACE(i);
            // The display moves on at the end of each round, so car i has to be on show when its
            // figures are compared. Stopping here avoids a run of mismatched labels.
            ASSERT_EQ(vs.currentVehicleIndex, i);
            const CarFigures& f = vs.figures[static_cast<size_t>(i)];
            EXPECT_GT(f.topSpeed, 150.0f);
            EXPECT_GT(f.zeroTo100, f.zeroTo60Mph) << "60 mph is under 100 km/h";
            EXPECT_TRUE(shown("SelectVehicleWindow/Figures")) << "owned or not, a car shows what it does";
            const bool kmh = unit == 2;
            // The figures are kept in km/h, and the mph label divides by 1.609344: 160.9344 km/h
            // would read as 100 MPH.
            EXPECT_EQ(label("SelectVehicleWindow/Figures/TopSpeed/Value"),
                      kmh ? format::f0(f.topSpeed) + " KM/H" : format::f0(f.topSpeed / 1.609344f) + " MPH");
            EXPECT_EQ(label("SelectVehicleWindow/Figures/Sprint/Caption"), kmh ? "0-100 KM/H" : "0-60 MPH");
            EXPECT_EQ(label("SelectVehicleWindow/Figures/Sprint/Value"), format::fixed(kmh ? f.zeroTo100 : f.zeroTo60Mph, 1) + " S");
            EXPECT_EQ(label("SelectVehicleWindow/Figures/Drive/Value"), f.drive == 1 ? "ALL WHEELS" : "REAR WHEELS");
            vs.nextVehicle();
        }
        // The wedge is the one car driven on all four wheels.
        EXPECT_EQ(vs.figures.back().drive, 1);
        // A change of unit in the settings window shows at once.
        SettingsManager::ins->toggleSpeedType();
        // The toggle swaps the unit, so the expected caption is the reverse of the one the loop
        // used. The window stays open, so the label has to be refreshed by the change itself.
        EXPECT_EQ(label("SelectVehicleWindow/Figures/Sprint/Caption"), unit == 2 ? "0-60 MPH" : "0-100 KM/H");
    }
}

TEST_F(Garage, TheChosenCarIsMarkedInUseAndTheLightsButtonSaysWhatItDoes) {
    MainMenuController& menu = open();
    menu.showSelectVehicle(false);
    EXPECT_EQ(label("SelectVehicleWindow/Top/BlinkButton/Text"), "LIGHTS");
    EXPECT_TRUE(shown("SelectVehicleWindow/BottomPanel/InUseTag"));
    EXPECT_EQ(label("SelectVehicleWindow/BottomPanel/InUseTag/Text"), "IN USE");
    EXPECT_FALSE(shown("SelectVehicleWindow/PurchasePanel/LockedTag"));
    // The two tags trade places here: the choice is still car 0, so the car now on display is not
    // in use, and it is locked because it is not owned.
    showroom().nextVehicle();  // not owned
    EXPECT_FALSE(shown("SelectVehicleWindow/BottomPanel/InUseTag"));
    EXPECT_TRUE(shown("SelectVehicleWindow/PurchasePanel/LockedTag"));
}

TEST_F(Garage, AStoredCarPastTheEndOfTheListOpensOnTheFirstCar) {
    Prefs::setInt("SelectedVehicle", 40);
    open();
    EXPECT_EQ(showroom().currentVehicleIndex, 0);
    EXPECT_TRUE(showroom().getVehicleRoot(0)->activeSelf());
    EXPECT_EQ(label("MainMenuWindow/CarName/Text"), "KESTREL");
    EXPECT_EQ(Prefs::getInt("SelectedVehicle", 0), 40) << "nothing is written until a launch";
}

// The four keys tell the game scene what to run. A launch has to set or clear the test keys as
// well as its own, or one from an earlier launch would linger; -1 marks a test key as cleared. The
// test car row shows the split: car 2 on display goes to the test key while the chosen car stays
// 1.
TEST_F(Garage, EachLaunchWritesItsHandOverKeys) {
    struct Case {
        const char* name;
        std::function<void(MainMenuController&)> launch;
        int level, testLevel, vehicle, testVehicle;
    };
    // The last row calls loadTestTrack() straight after asking for the video, with no frames
    // between, so the hand-over is checked without playing the ad.
    const std::vector<Case> cases{
        {"track 5", [](MainMenuController& m) { m.loadTrack(5); }, 5, -1, 1, -1},
        {"parking", [](MainMenuController& m) { m.loadParkingLevelSelect(); }, 6, -1, 1, -1},
        {"test car", [](MainMenuController& m) { VehicleSelectController::ins->nextVehicle(); m.loadTestCar(); }, 1, -1, 1, 2},
        {"test track", [](MainMenuController& m) { m.watchRewardedAdForTestTrack(9); MainMenuController::ins->loadTestTrack(); }, 7, 9, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prefs::setInt("Kaiju_Owned", 1);
        Prefs::setInt("SelectedVehicle", 1);
        // These starting values differ from what the launches write, except where a launch is
        // meant to keep them, such as level 7 for the test track. A key that was forgotten
        // therefore shows up.
        Prefs::setInt("CurrentLevel", 7);
        Prefs::setInt("CurrentTestLevel", 4);
        Prefs::setInt("SelectedTestVehicle", 3);
        MainMenuController& menu = open();
        withoutGameScenes();
        // A kill at any point of the launch leaves the hand-over as it was or as it is meant to be.
        KillPoints kills;
        c.launch(menu);
        expectSaved(c.name);
        EXPECT_EQ(Prefs::getInt("CurrentLevel", 0), c.level);
        EXPECT_EQ(Prefs::getInt("CurrentTestLevel", 0), c.testLevel);
        EXPECT_EQ(Prefs::getInt("SelectedVehicle", 0), c.vehicle);
        EXPECT_EQ(Prefs::getInt("SelectedTestVehicle", 0), c.testVehicle);
        kills.expectEach([&c](const PreferenceStore& s) -> std::string {
            const std::vector<int> keys{s.getInt("CurrentLevel", 0), s.getInt("CurrentTestLevel", 0), s.getInt("SelectedVehicle", 0),
                                        s.getInt("SelectedTestVehicle", 0)};
            // Just two sets are accepted, the whole old one and the whole new one. For track 5
            // those are 7, 4, 1, 3 and 5, -1, 1, -1; a mix such as 5, 4, 1, 3 is reported.
            if (keys == std::vector<int>{7, 4, 1, 3} || keys == std::vector<int>{c.level, c.testLevel, c.vehicle, c.testVehicle}) return {};
            return "a hand-over torn: level " + std::to_string(keys[0]) + ", test level " + std::to_string(keys[1]) + ", car " +
                   std::to_string(keys[2]) + ", test car " + std::to_string(keys[3]);
        });
    }
}

// The three runs share one script and differ in whether an ad is available and when it is closed.
// Only a video that ran its full second may hand over the test car.
TEST_F(Garage, ATestDriveStartsOnlyWhenTheVideoWasWatched) {
    enum class Video { Watched, Skipped, NotLoaded };
    for (const Video v : {Video::Watched, Video::Skipped, Video::NotLoaded}) {
        SCOPED_TRACE(static_cast<int>(v));
        Prefs::deleteKey("SelectedTestVehicle");
        MainMenuController& menu = open(0, 0, v == Video::NotLoaded ? 0.0f : 1.0f);
        withoutGameScenes();
        // No launch can load here, so the garage is never left loading; the scene asked for shows
        // whether the drive started.
        LogCapture log;
        press("MainMenuWindow/CarsButton");
        showroom().nextVehicle();
        EXPECT_EQ(shown("SelectVehicleWindow/PurchasePanel/TestDriveButton"), v != Video::NotLoaded);
        // Pressed even when no video is loaded and the button is hidden, to show that the click
        // then starts neither an ad nor a drive.
        press("SelectVehicleWindow/PurchasePanel/TestDriveButton");
        step(0.3f);
        EXPECT_EQ(network->showingFullScreenAd(), v != Video::NotLoaded);
        // Closed about 0.3 seconds after the press, before the video's one second is over, so no
        // reward is due. The watched run is closed only after a further 1.5 seconds.
        if (v == Video::Skipped) network->closeFullScreen();
        step(1.5f);
        if (network->showingFullScreenAd()) network->closeFullScreen();
        step(0.5f);
        EXPECT_EQ(Prefs::getInt("SelectedTestVehicle", -1), v == Video::Watched ? 1 : -1);
        EXPECT_EQ(log.count("cannot load scene \"Game\""), v == Video::Watched ? 1 : 0) << "a test drive asks for the game once";
        // This text is the beginning of the message counted above, so it matches a failed load of
        // whichever scene. Equal counts mean that nothing but "Game" was asked for.
        EXPECT_EQ(log.count("cannot load scene"), v == Video::Watched ? 1 : 0) << "and for no other scene";
        EXPECT_FALSE(menu.isLoading());
    }
}

TEST_F(Garage, TrackButtonsShowLocksByExperienceAndBestLaps) {
    // 83.456 seconds is 1 minute and 23.456 seconds. The label reads 01:23.45, so the hundredths
    // are cut off, not rounded up to 46.
    Prefs::setFloat("Harbour Loop_BestLap", 83.456f);
    MainMenuController& menu = open(0, 25);
    menu.showTrackWindow();
    menu.showTrackWindow();  // twice: still one click action per track
    const std::string grid = "TrackWindow/Card/Tracks/";
    auto track = [&](int n) { return at(grid + "Track" + std::to_string(n))->getComponent<Track>(); };
    EXPECT_EQ(label(grid + "Track2/BestLapText"), "BEST: 01:23.45");
    EXPECT_EQ(label(grid + "Track1/BestLapText"), "NO BEST LAP YET") << "a track never finished has no time to show";
    // The list reads in the order the tracks open: row by row, the experience needed never falls.
    std::vector<Track*> byPlace;
    for (Track* t : at("TrackWindow/Card/Tracks")->getComponentsInChildren<Track>(true)) byPlace.push_back(t);
    // The order check below compares neighbours and would pass on an empty list, so the number of
    // tracks is settled first.
    ASSERT_EQ(byPlace.size(), 11u);
    auto place = [](const Track* t) { return t->getComponent<RectTransform>()->anchoredPosition; };
    // Sorts into reading order: a larger y is higher on the screen and comes first, then a smaller
    // x. Buttons in one row have to share exactly the same y for this to work.
    std::stable_sort(byPlace.begin(), byPlace.end(), [&](const Track* a, const Track* b) {
        const Vec2 pa = place(a), pb = place(b);
        return pa.y != pb.y ? pa.y > pb.y : pa.x < pb.x;
    });
    for (size_t i = 1; i < byPlace.size(); ++i)
        EXPECT_LE(byPlace[i - 1]->requiredXP, byPlace[i]->requiredXP) << byPlace[i - 1]->trackName << " before " << byPlace[i]->trackName;
    EXPECT_EQ(track(2)->getButton()->onClick.listenerCount(), 1);
    EXPECT_FALSE(track(3)->isLocked()) << "20 XP needed, 25 earned";
    // 40 XP needed: locked, the requirement shown, no click action, the paid test drive offered.
    EXPECT_TRUE(track(4)->isLocked());
    EXPECT_TRUE(shown(grid + "Track4/LockedImage"));
    EXPECT_FALSE(shown(grid + "Track4/BestLapText"));
    EXPECT_EQ(label(grid + "Track4/LockedImage/XpText"), "40");
    EXPECT_EQ(track(4)->getButton()->onClick.listenerCount(), 0);
    EXPECT_TRUE(shown(grid + "Track4/LockedImage/RewardedAdsButton"));
    // Free rides and the parking button never show a best lap.
    EXPECT_FALSE(shown(grid + "Track6/BestLapText"));
    // Written while the garage is open, and picked up when the track window is shown again. Track
    // 7 is unlocked at 30, so its hidden best lap is not a result of the lock.
    Prefs::setInt("XP", 30);
    menu.showTrackWindow();
    EXPECT_FALSE(shown(grid + "Track7/BestLapText"));
    EXPECT_FALSE(track(7)->isLocked());
    // The 30 XP stored are still short of the 40 this track needs, so only the flag can open it.
    // updateTrack() has to follow for the button to take it up.
    track(4)->forceUnlock = true;
    track(4)->updateTrack();
    EXPECT_FALSE(track(4)->isLocked());
    // Track 6 opens the parking missions.
    withoutGameScenes();
    track(6)->getButton()->click();
    EXPECT_EQ(Prefs::getInt("CurrentLevel", 0), 6);
}

// The sliders are shared by the paint targets: switching target loads that part's colour into
// them, and moving one writes to the part now selected. The colour reaches the store only on
// leaving the window.
TEST_F(Garage, PaintTargetsLoadTheirColoursAndTheLightsButtonToggles) {
    MainMenuController& menu = open();
    menu.showPaintWindow(false);
    VehicleSelectController& vs = showroom();
    CarSetup& car = *vs.getCurrentVehicleSetup();
    EXPECT_TRUE(vs.primaryPaintToggle->getIsOn());
    EXPECT_TRUE(vs.glossSlider->object().activeSelf());
    vs.rimsPaintToggle->setIsOn(true);
    EXPECT_FALSE(vs.primaryPaintToggle->getIsOn()) << "one paint target at a time";
    EXPECT_FLOAT_EQ(vs.redSlider->getValue(), car.getRimsColor().r);
    EXPECT_FLOAT_EQ(vs.glossSlider->getValue(), 0.95f);
    EXPECT_FALSE(vs.glossSlider->object().activeSelf());
    EXPECT_FALSE(vs.opacitySlider->object().activeSelf());
    vs.redSlider->setValue(0.25f);
    EXPECT_FLOAT_EQ(car.getRimsColor().r, 0.25f);
    vs.setTransparency();
    EXPECT_EQ(car.getWindowsColor().r, 0.0f) << "the glass turns black";
    menu.showMainMenu(false);
    EXPECT_FLOAT_EQ(Prefs::getFloat("Kestrel_RimsColor_R", -1), 0.25f) << "leaving the window stores the paint";

    LensFlareBlink* blink = vs.getVehicleRoot(0)->getComponentInChildren<LensFlareBlink>(true);
    ASSERT_NE(blink, nullptr);
    // Kept as a reference, so both colour checks see the live button: green while the lights
    // blink, with red back at full once the car has changed.
    const Image& button = *at("SelectVehicleWindow/Top/BlinkButton")->getComponent<Image>();
    vs.blinkLights();
    EXPECT_TRUE(blink->isForceBlinking());
    EXPECT_EQ(button.getColor().g, 1.0f);
    EXPECT_EQ(button.getColor().r, 0.0f);
    vs.nextVehicle();
    EXPECT_FALSE(blink->isForceBlinking()) << "the next car stops the blinking first";
    EXPECT_EQ(button.getColor().r, 1.0f);
}

// One press undoes one layer. The dialog lies over the paint window, so the first press may close
// only the dialog and the second leaves the window.
TEST_F(Garage, TheBackKeyClosesTheTopDialogThenGoesBackOneWindow) {
    MainMenuController& menu = open();
    // The key is released within the helper, so that the next call counts as a new press.
    auto back = [&] {
        Input::push(InputEvent::keyChange(Key::Escape, true));
        frames(1);
        Input::push(InputEvent::keyChange(Key::Escape, false));
        frames(1);
    };
    menu.showPaintWindow(false);
    menu.showMessageDialog(MainMenuController::kNotEnoughFunds);
    back();
    EXPECT_FALSE(shown("MessageDialog"));
    EXPECT_TRUE(shown("PaintWindow"));
    back();
    EXPECT_FALSE(shown("PaintWindow"));
    EXPECT_TRUE(shown("MainMenuWindow"));
}

// OnBack() is called directly here, so its result can be checked as well. The first call opens the
// question, the second answers no to it, and the third opens it again for the yes.
TEST_F(Garage, BackOnTheMainScreenAsksBeforeQuitting) {
    MainMenuController& menu = open();
    ASSERT_TRUE(shown("MainMenuWindow"));
    ASSERT_TRUE(menu.OnBack());
    ASSERT_TRUE(shown("ConfirmationDialog"));
    EXPECT_EQ(label("ConfirmationDialog/Text"), "DO YOU WANT TO QUIT THE GAME?");
    EXPECT_TRUE(menu.OnBack()) << "back again answers no";
    EXPECT_FALSE(shown("ConfirmationDialog"));
    EXPECT_TRUE(shown("MainMenuWindow"));
    EXPECT_FALSE(platform::quitRequested());

    menu.OnBack();
    press("ConfirmationDialog/YesButton");
    EXPECT_FALSE(shown("ConfirmationDialog"));
    EXPECT_EQ(platform::quitRequested(), platform::quitSupported()) << "natively yes ends the run";
    // The quit flag lives outside the fixture. Left set, it would still read as a quit request in
    // tests that run later in the same process.
    platform::quitFlag() = false;
}

// The showroom camera in a scene of its own: a target and a camera, a finger dragged over it.
class ShowroomCamera : public GameScene {
protected:
    // The camera starts 1.5 above and 6 behind the car and gets no target, so a test can check
    // that case before setting one. The frame lets the component run once before its pose is read.
    RotateCamera& make() {
        load(R"({"scene": "Test", "objects": [
          {"name": "Car", "position": [0, 0, 0]},
          {"name": "Cam", "tag": "MainCamera", "position": [0, 1.5, -6], "components": [{"type": "Camera", "fieldOfView": 50}, {"type": "RotateCamera"}]}]})");
        frames(1);
        return *scene().findObjectOfType<RotateCamera>();
    }
    // Moves the finger by the same amount each frame, since the offset is measured from the start
    // point: with by {5, 0} and 20 steps it ends 100 to the right. The finger stays down, so the
    // state during a drag can be checked before lift().
    void drag(Vec2 from, Vec2 by, int steps) {
        Input::push(InputEvent::touch(InputEvent::Type::TouchDown, 0, from));
        frames(1);
        for (int i = 1; i <= steps; ++i) {
            Input::push(InputEvent::touch(InputEvent::Type::TouchMove, 0, from + by * static_cast<float>(i)));
            frames(1);
        }
    }
    void lift() {
        Input::push(InputEvent::touch(InputEvent::Type::TouchUp, 0, {0, 0}));
        frames(1);
    }
};

TEST_F(ShowroomCamera, OrbitsOnlyWithATargetAndKeepsToItsHeightBand) {
    RotateCamera& cam = make();
    Transform& t = cam.transform();
    const Vec3 start = t.position();
    drag({600, 400}, {5, 0}, 20);
    lift();
    EXPECT_EQ(t.position(), start) << "no target: nothing moves";
    cam.setTarget(scene().find("Car"));
    for (const float dy : {-5.0f, 5.0f}) {  // up the screen, then down
        // 600 steps of 5 add up to 3,000 in height, enough to push the camera against the ends of
        // its band. The band runs from the starting height of 1.5 to 3.5, with a small allowance
        // for float rounding.
        drag({600, 400}, {3, dy}, 600);
        EXPECT_GE(t.position().y, start.y - 1e-4f);
        EXPECT_LE(t.position().y, start.y + 2.0f + 1e-4f);
        EXPECT_NEAR(cam.getComponent<Camera>()->fieldOfView, 40.0f, 1.0f) << "dragging narrows the view";
        lift();
    }
    // Height is left out, because the drags also raise and lower the camera and that alone would
    // not prove an orbit.
    EXPECT_GT((Vec2{t.position().x, t.position().z} - Vec2{start.x, start.z}).magnitude(), 0.5f) << "it orbited";
    const float speed = cam.getSpeed().x;
    frames(60);
    // The comparison is strict, so it also fails if the camera had no speed when the finger
    // lifted.
    EXPECT_LT(std::fabs(cam.getSpeed().x), std::fabs(speed) * 0.1f) << "the orbit coasts to a stop";
    EXPECT_NEAR(cam.getComponent<Camera>()->fieldOfView, 50.0f, 4.0f);

    cam.lockCamera(true);
    // The view is set while the camera is locked. The drag that follows may change neither this
    // angle nor the pose, though the same drag would do both on an unlocked camera.
    cam.setCameraFOV(30);
    const Vec3 locked = t.position();
    drag({600, 400}, {5, 5}, 30);
    lift();
    EXPECT_EQ(cam.getComponent<Camera>()->fieldOfView, 30.0f);
    EXPECT_EQ(t.position(), locked);
    cam.resetCameraPositionAndRotation();
    EXPECT_EQ(t.position(), start) << "back to the pose of the start, not of the lock";
}

}  // namespace
}  // namespace cs::test
