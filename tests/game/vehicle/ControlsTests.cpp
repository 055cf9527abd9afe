// The driving controls of the gameplay canvas: the layout per control type, the control switch and
// its saved choice, keys, fingers and game pads holding the same controls, the hand brake's sound
// and lights, the in-car wheel model, and opponents keeping their hands off the shared controls.

#include <filesystem>
#include <functional>
#include <optional>

#include "ai/AICar.h"
#include "audio/CarSoundController.h"
#include "camera/HelicopterCamera.h"
#include "core/foundation/Mathf.h"
#include "core/input/Input.h"
#include "core/physics/RigidBody.h"
#include "core/render/MeshRenderer.h"
#include "core/render/Overlay2D.h"
#include "core/scene/SceneManager.h"
#include "core/scene/Time.h"
#include "core/ui/Button.h"
#include "core/ui/Image.h"
#include "core/ui/RectTransform.h"
#include "core/ui/UiSystem.h"
#include "game/GameScene.h"
#include "garage/CarSetup.h"
#include "level/Game.h"
#include "settings/SettingsManager.h"
#include "settings/TouchLayout.h"
#include "vehicle/Accelerate.h"
#include "vehicle/CarInputController.h"
#include "vehicle/ControlChange.h"
#include "vehicle/Decelerate.h"
#include "vehicle/DriftController.h"
#include "vehicle/HandBrake.h"
#include "vehicle/LeftButton.h"
#include "vehicle/RightButton.h"

namespace cs::test {
namespace {

// Builds the JSON of one control. Its name doubles as the component type, so the two have to
// match. Both anchors are the same point, which makes sizeDelta the control's full size.
std::string control(const char* name, const char* anchor, const char* pos, const char* size, bool active = true) {
    return std::string(R"({"name": ")") + name + R"(", "active": )" + (active ? "true" : "false") +
           R"(, "rect": {"anchorMin": )" + anchor + R"(, "anchorMax": )" + anchor + R"(, "anchoredPosition": )" + pos +
           R"(, "sizeDelta": )" + size + R"(}, "components": [{"type": "Image"}, {"type": ")" + name + R"("}]})";
}

// A level with two spawn points and one car template, so the level set-up places the player's car
// and an opponent with their roles; the controls stand where no layout puts them, so a layout
// that leaves them alone shows. The car's record lights the brake lights on its one material, and
// the car holds a steering-wheel model tipped towards the driver.
std::string controlsScene(int optionCount) {
    // The quotes are part of each entry, as they are pasted into a JSON array. optionCount may be
    // 0 to 3; with 2 the list holds tilt and steerbuttons.
    const char* options[] = {"\"tilt\"", "\"steerbuttons\"", "\"wheel\""};
    std::string list;
    for (int i = 0; i < optionCount; ++i) list += std::string(i ? ", " : "") + options[i];
    // Templates stays inactive, so the car and level in it act as patterns and not as a third car.
    // Gravity is off because there is no ground to stand on. The wheel reference names the
    // template's own Cabin/Wheel, and the wheel test expects the spawned car to turn its own.
    return R"({"scene": "Test", "objects": [
      {"name": "Game", "components": [{"type": "Game", "Cars": ["@/Templates/Car"], "levelTemplates": ["@/Templates/Level"],
                                       "vehicleCanvas": "@/VehicleCanvas"}]},
      {"name": "SettingsManager", "components": [{"type": "SettingsManager"}]},
      {"name": "Templates", "active": false, "children": [
        {"name": "Level", "components": [{"type": "Level", "levelName": "Controls"}], "children": [
          {"name": "SpawnA", "position": [-4, 0, 0], "components": [{"type": "SpawnPoint"}]},
          {"name": "SpawnB", "position": [4, 0, 0], "components": [{"type": "SpawnPoint"}]}]},
        {"name": "Car", "components": [{"type": "RigidBody", "useGravity": false}, {"type": "BoxCollider", "size": [2, 1, 4]},
            {"type": "DriftController"}, {"type": "CarInputController", "steeringWheel": "@/Templates/Car/Cabin/Wheel"},
            {"type": "CarSoundController"}], "children": [
          {"name": "Body", "components": [{"type": "MeshRenderer", "materials": [{"shader": "Emissive"}]},
                                           {"type": "CarSetup", "carName": "Tester", "brakeLightsMaterialIndex": 0}]},
          {"name": "Cabin", "children": [{"name": "Wheel", "rotation": [20, 10, 0]}]}]}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Dashboard", "children": [{"name": "SpeedPanel"}, {"name": "LapsPanel"}]}]},
      {"name": "VehicleCanvas", "components": [{"type": "Canvas", "screenMatchMode": 1}], "children": [
        )" + control("Accelerate", "[1, 0]", "[-100, 100]", "[240, 340]") + "," +
           control("Decelerate", "[0, 0]", "[100, 100]", "[230, 240]") + "," +
           control("HandBrake", "[0, 0]", "[100, 400]", "[200, 150]") + "," +
           control("LeftButton", "[0, 0]", "[190, 700]", "[250, 250]") + "," +
           control("RightButton", "[0, 0]", "[480, 700]", "[250, 250]") + "," +
           control("SteeringWheel", "[0, 0]", "[330, 330]", "[440, 440]", false) + R"(,
        {"name": "ControlChange", "rect": {"anchorMin": [1, 1], "anchorMax": [1, 1], "anchoredPosition": [-700, -100], "sizeDelta": [96, 96]},
         "components": [{"type": "Image"},
           {"type": "Button", "onClick": [{"target": "@/VehicleCanvas/ControlChange", "method": "ControlChange.Pressed"}]},
           {"type": "ControlChange", "Options": [)" + list + R"(],
            "PositionAcceleration": "@/VehicleCanvas/Accelerate", "PositionDeceleration": "@/VehicleCanvas/Decelerate",
            "PositionHandbrake": "@/VehicleCanvas/HandBrake", "LeftButton": "@/VehicleCanvas/LeftButton",
            "RightButton": "@/VehicleCanvas/RightButton", "SteeringWheel": "@/VehicleCanvas/SteeringWheel"}]}]}]})";
}

/// A fresh empty store for the next case of a table (the old one goes after the new one is in).
void freshStore(std::unique_ptr<PreferenceStore>& store) {
    // Installing first means Prefs lets go of the old store before the assignment destroys it.
    // Moving the pointer does not move the store itself, so the address given to Prefs stays good.
    auto fresh = PreferenceStore::openInMemory();
    Prefs::install(fresh.get());
    store = std::move(fresh);
}

// Fixture that starts the scene above, finds controls by name and feeds keys, fingers and pads.
// The input helpers run one frame after the event so it takes effect before the next check; pad is
// the exception.
class Controls : public GameScene {
protected:
    /// The scene on the reference phone screen with "ControlType" stored (or not), started.
    void start(std::optional<int> storedType = std::nullopt, int optionCount = 2) {
        // The choice must be stored before the scene loads, because the layout is picked as it
        // starts. Without a value the key stays absent, which is how the defaults are reached.
        if (storedType) {
            Prefs::setInt("ControlType", *storedType);
            Prefs::save();
        }
        load(controlsScene(optionCount));
        // The size belongs to the loaded scene's overlay, so it is set after load and before the
        // first frame lays the controls out.
        scene().system<Overlay2D>().screenSize = {2340, 1080};
        frames(1);
        ASSERT_NE(Game::ins, nullptr);
        ASSERT_NE(Game::ins->getPlayerCar(), nullptr);
        ASSERT_NE(Game::ins->getAICar(), nullptr);
    }

    template <class T>
    T& on(const char* name) {
        // Hidden controls have to be found as well, since the tilt layout switches the turn
        // buttons off and the tests still read them.
        SceneObject* o = scene().findIncludingInactive(std::string("VehicleCanvas/") + name);
        EXPECT_NE(o, nullptr) << name;
        return *o->getComponent<T>();
    }
    Vec2 anchored(const char* name) { return on<RectTransform>(name).anchoredPosition; }
    bool shown(const char* name) { return scene().findIncludingInactive(std::string("VehicleCanvas/") + name)->activeSelf(); }

    void key(Key k, bool down) {
        Input::push(InputEvent::keyChange(k, down));
        frames(1);
    }
    /// A finger down (or up) on the middle of a control, through the interface's hit test.
    void finger(int id, const char* name, bool down) {
        // The position is read at each call, so the finger lands on the control wherever the
        // present layout has put it. The id pairs a release with its press and keeps several
        // fingers apart.
        const Vec2 at = on<RectTransform>(name).screenPosition();
        UiSystem& ui = scene().system<UiSystem>();
        down ? ui.pointerDown(id, at) : ui.pointerUp(id, at);
        frames(1);
    }
    // Runs no frame, so a caller has to run one, or use a helper that does, before it checks the
    // effect.
    static void pad(InputEvent::Type type, int slot) {
        InputEvent e;
        e.type = type;
        e.code = slot;
        e.name = "Test pad";
        Input::push(e);
    }
    void padAxis(GamepadAxis axis, float value) {
        InputEvent e;
        e.type = InputEvent::Type::GamepadAxisValue;
        e.axis = axis;
        e.value = value;
        Input::push(e);
        frames(1);
    }
    void padButton(GamepadButton button, bool down) {
        InputEvent e;
        e.type = InputEvent::Type::GamepadButtonChange;
        e.button = button;
        e.down = down;
        Input::push(e);
        frames(1);
    }

    DriftController& player() { return *Game::ins->getPlayerCar(); }
    DriftController& opponent() { return *Game::ins->getAICar(); }
    bool brakeLightsOn(DriftController& car) {
        const auto* body = car.getCarSetup()->getComponent<MeshRenderer>();  // an opponent's is renamed
        // Material 0 is the one the scene names as brakeLightsMaterialIndex; a red part above zero
        // counts as lit.
        return body->resolvedColor("_EmissionColor", 0).r > 0;
    }
};

void expectAt(Vec2 actual, Vec2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

// Each row starts a new scene from a stored choice and compares the whole layout. The stored
// number is one more than the selection: 2 selects entry 1. A number beyond the offered options,
// such as 3 with two of them, falls back to 0.
TEST_F(Controls, TheStoredTypeLaysOutThePedalsAndTheSteering) {
    struct Case {
        const char* name;
        std::optional<int> stored;
        int options;
        int selection;
        const char* sprite;
        Vec2 accelerator, brake, handBrake;
        bool buttonsShown;
        // Matters when nothing is stored: the second row then gets buttons, while a stored 1 keeps
        // tilt without a sensor.
        bool sensor = true;
    };
    // The last row repeats the positions written in controlsScene, which shows that this choice
    // moves nothing and leaves both turn buttons on.
    const Case cases[] = {
        {"empty store, a tilt sensor: tilt", std::nullopt, 2, 0, "tilt", {-230, 330}, {230, 300}, {230, 525}, false},
        {"empty store, no tilt sensor: buttons", std::nullopt, 2, 1, "steerbuttons", {-230, 330}, {1770, 300}, {2045, 675}, true, false},
        {"stored 1, no tilt sensor: tilt as chosen", 1, 2, 0, "tilt", {-230, 330}, {230, 300}, {230, 525}, false, false},
        {"stored 1: tilt", 1, 2, 0, "tilt", {-230, 330}, {230, 300}, {230, 525}, false},
        {"stored 2: buttons", 2, 2, 1, "steerbuttons", {-230, 330}, {1770, 300}, {2045, 675}, true},
        {"stored 3, not offered: tilt", 3, 2, 0, "tilt", {-230, 330}, {230, 300}, {230, 525}, false},
        {"stored 3, offered: the layout is left as it is", 3, 3, 2, "wheel", {-100, 100}, {100, 100}, {100, 400}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshStore(store);
        // The sensor is announced before the start, where the default is chosen, and taken away
        // right after, because Input is shared by all the tests in the process.
        Input::setAccelerometerPresent(c.sensor);
        start(c.stored, c.options);
        Input::setAccelerometerPresent(false);
        const auto& change = on<ControlChange>("ControlChange");
        EXPECT_EQ(change.currentSelection, c.selection);
        EXPECT_EQ(on<Image>("ControlChange").sprite, c.sprite);
        expectAt(anchored("Accelerate"), c.accelerator, "accelerator");
        expectAt(anchored("Decelerate"), c.brake, "brake");
        expectAt(anchored("HandBrake"), c.handBrake, "hand brake");
        EXPECT_EQ(shown("LeftButton"), c.buttonsShown);
        EXPECT_EQ(shown("RightButton"), c.buttonsShown);
        EXPECT_FALSE(shown("SteeringWheel"));
        if (c.selection == 1) {
            // On the reference screen: 1770 pixels from the left, 300 up from the bottom (window y down).
            const Vec2 brake = on<RectTransform>("Decelerate").screenPosition();
            EXPECT_NEAR(brake.x, 1770, 0.5f);
            EXPECT_NEAR(brake.y, 1080 - 300, 0.5f);
        }
    }
}

TEST_F(Controls, PressingTheSwitchCyclesSavesAndTellsTheSettingsQuietly) {
    start(1);
    int announced = 0;
    // The event is static and outlives the test, and the callback holds a reference to the local
    // counter, so the listener is removed at the end.
    const Event::Handle listener = SettingsManager::onControlTypeChanged.subscribe([&] { ++announced; });
    Button& button = on<Button>("ControlChange");

    button.click();
    EXPECT_EQ(on<ControlChange>("ControlChange").currentSelection, 1);
    EXPECT_EQ(on<Image>("ControlChange").sprite, "steerbuttons");
    expectAt(anchored("Decelerate"), {1770, 300}, "buttons layout");
    EXPECT_EQ(Prefs::getInt("ControlType"), 2);
    EXPECT_EQ(store->pendingWrites(), 0) << "the choice is saved at once";
    EXPECT_EQ(SettingsManager::ins->controlType, 2);
    EXPECT_EQ(announced, 0) << "the switch does not raise the settings event";

    button.click();  // two options: back to the first
    EXPECT_EQ(on<ControlChange>("ControlChange").currentSelection, 0);
    EXPECT_EQ(Prefs::getInt("ControlType"), 1);
    EXPECT_EQ(store->pendingWrites(), 0);
    EXPECT_FALSE(shown("LeftButton"));
    SettingsManager::onControlTypeChanged.unsubscribe(listener);
}

TEST_F(Controls, TheSettingsWindowSwitchesTheLayoutWhileTheSwitchIsShown) {
    start(1);
    SettingsManager::ins->toggleControls();  // tilt → buttons
    EXPECT_EQ(on<ControlChange>("ControlChange").currentSelection, 1);
    EXPECT_TRUE(shown("LeftButton"));

    SceneObject& switchObject = on<ControlChange>("ControlChange").object();
    switchObject.setActive(false);
    SettingsManager::ins->toggleControls();  // buttons → tilt, unheard
    EXPECT_EQ(on<ControlChange>("ControlChange").currentSelection, 1);
    switchObject.setActive(true);
    // One toggle here would prove nothing: the switch already stands on buttons and would stay at
    // 1 even if deaf. The second toggle has to bring it to 0.
    SettingsManager::ins->toggleControls();  // tilt → buttons
    SettingsManager::ins->toggleControls();  // buttons → tilt, heard again
    EXPECT_EQ(on<ControlChange>("ControlChange").currentSelection, 0);
}

TEST_F(Controls, LetterKeysAndArrowsHoldTheSamePedalsWithoutReleasingEachOther) {
    start(2);
    struct Case {
        const char* name;
        Key letter, arrow;
        std::function<bool()> held;
    };
    // The pedal's value and its pressed flag are checked together; the brake's value is negative,
    // so held is -1. The lambdas look the control up anew on each call.
    const Case cases[] = {
        {"accelerator", Key::W, Key::Up, [&] { return on<Accelerate>("Accelerate").acc == 1 && on<Accelerate>("Accelerate").pressed; }},
        {"brake", Key::S, Key::Down, [&] { return on<Decelerate>("Decelerate").dcc == -1 && on<Decelerate>("Decelerate").pressed; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        key(c.letter, true);
        EXPECT_TRUE(c.held());
        // Both keys are down before the first is let go, so a pedal that clears on any key release
        // fails at the next check.
        key(c.arrow, true);
        key(c.letter, false);
        EXPECT_TRUE(c.held()) << "the arrow still holds it";
        key(c.arrow, false);
        EXPECT_FALSE(c.held());
    }
    key(Key::Space, true);
    EXPECT_TRUE(on<HandBrake>("HandBrake").hb);
    key(Key::Space, false);
    EXPECT_FALSE(on<HandBrake>("HandBrake").hb);
}

TEST_F(Controls, AFingerAndAKeyOnOnePedalLetGoTogetherAndTheBrakeLightsFollow) {
    start(2);
    auto& accelerator = on<Accelerate>("Accelerate");
    // The pedal has to be tied to the player's car during set-up, as nothing in the scene's JSON
    // names a car for it.
    EXPECT_EQ(accelerator.driftController.get(), &player());
    finger(0, "Accelerate", true);
    key(Key::W, true);
    finger(0, "Accelerate", false);
    EXPECT_EQ(accelerator.acc, 1) << "W still holds the pedal";
    key(Key::W, false);
    EXPECT_EQ(accelerator.acc, 0);
    EXPECT_FALSE(accelerator.pressed);

    finger(1, "Decelerate", true);
    EXPECT_EQ(on<Decelerate>("Decelerate").dcc, -1);
    EXPECT_TRUE(brakeLightsOn(player()));
    // The brake finger stays down, so it is the accelerator that turns the lights off and not a
    // release.
    finger(2, "Accelerate", true);
    EXPECT_FALSE(brakeLightsOn(player())) << "the accelerator puts them out";
    finger(2, "Accelerate", false);
    finger(1, "Decelerate", false);
    EXPECT_EQ(on<Decelerate>("Decelerate").dcc, 0);
    EXPECT_FALSE(brakeLightsOn(opponent())) << "the opponent's lights are not the player's controls'";

    finger(3, "RightButton", true);
    EXPECT_TRUE(on<RightButton>("RightButton").isTurning);
    finger(3, "RightButton", false);
    EXPECT_FALSE(on<RightButton>("RightButton").isTurning);
}

TEST_F(Controls, TheHandBrakeSquealsOnlyOnAMovingCarAndOncePerPull) {
    struct Case {
        const char* name;
        float mph;
        int squeals;
    };
    const Case cases[] = {{"standing", 0.5f, 0}, {"rolling", 5.0f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshStore(store);
        start(2);
        auto& sound = *player().getComponent<CarSoundController>();
        player().setEnabled(false);  // the car's own step would brake and cap what is set here
        // Dividing by kMph turns miles per hour into the velocity's unit. The speed is in place
        // before the lever is pulled, so the pull finds a car already moving.
        player().m_Rigidbody->setVelocity({0, 0, c.mph / DriftController::kMph});
        finger(0, "HandBrake", true);
        key(Key::Space, true);  // a second hand on the lever: no second squeal
        EXPECT_TRUE(on<HandBrake>("HandBrake").hb);
        EXPECT_TRUE(brakeLightsOn(player()));
        // Counted after both the finger and Space have pulled, so a squeal for each of them would
        // read 2.
        EXPECT_EQ(sound.plays.handBrake, c.squeals);
        finger(0, "HandBrake", false);
        EXPECT_TRUE(on<HandBrake>("HandBrake").hb) << "Space still holds it";
        key(Key::Space, false);
        EXPECT_FALSE(on<HandBrake>("HandBrake").hb);
        EXPECT_FALSE(brakeLightsOn(player()));
        EXPECT_EQ(opponent().getComponent<CarSoundController>()->plays.handBrake, 0);
    }
}

TEST_F(Controls, AGamePadPressesPedalsWithHysteresisAndLetsGoWhenUnplugged) {
    start(2);
    pad(InputEvent::Type::GamepadConnected, 0);
    auto& accelerator = on<Accelerate>("Accelerate");
    // Going up, 0.3 is too little and 0.4 presses; coming down, 0.25 still holds and 0.1 releases.
    // The order matters, since 0.25 would not press a released pedal.
    const std::pair<float, float> trigger[] = {{0.3f, 0}, {0.4f, 1}, {0.25f, 1}, {0.1f, 0}};
    for (auto [value, acc] : trigger) {
        SCOPED_TRACE(value);
        padAxis(GamepadAxis::RightTrigger, value);
        EXPECT_EQ(accelerator.acc, acc);
    }
    padAxis(GamepadAxis::LeftTrigger, 0.9f);
    EXPECT_EQ(on<Decelerate>("Decelerate").dcc, -1);
    padButton(GamepadButton::South, true);
    EXPECT_TRUE(on<HandBrake>("HandBrake").hb);

    // The trigger values above ended with the gas released, so it is pressed again to have all
    // three controls held when the pad goes.
    padAxis(GamepadAxis::RightTrigger, 1);
    pad(InputEvent::Type::GamepadDisconnected, 0);
    frames(1);
    EXPECT_EQ(accelerator.acc, 0) << "an unplugged pad lets go of everything";
    EXPECT_EQ(on<Decelerate>("Decelerate").dcc, 0);
    EXPECT_FALSE(on<HandBrake>("HandBrake").hb);
}

TEST_F(Controls, TheInCarWheelModelTurnsWithTheSteeringUpToFortyFiveDegrees) {
    start(2);
    player().setEnabled(false);  // keep InputTurn where the test puts it
    Transform& wheel = player().object().find("Cabin/Wheel")->transform();
    // The model turns 60 degrees against each unit of steering: 0.75 gives -45 and -0.5 gives 30,
    // while 2 would give -120 and is held at -45.
    const std::pair<float, float> cases[] = {{0.75f, -45}, {-0.5f, 30}, {2, -45}, {0, 0}};
    for (auto [turn, degrees] : cases) {
        SCOPED_TRACE(turn);
        player().InputTurn = turn;
        frames(1);
        const Vec3 e = wheel.localEulerAngles();
        // Euler angles may come back as 315 for -45; deltaAngle from 0 brings both to the same
        // signed value.
        EXPECT_NEAR(mathf::deltaAngle(0, e.z), degrees, 1e-3f);
        EXPECT_NEAR(e.x, 20, 1e-3f) << "the tilt towards the driver stays";
        EXPECT_NEAR(e.y, 10, 1e-3f);
    }
}

TEST_F(Controls, OpponentsNeverTouchTheSharedControls) {
    start(2);
    // With the player's reader off, a key that still moved a pedal would have come through the
    // opponent's car.
    player().getComponent<CarInputController>()->setEnabled(false);
    key(Key::W, true);
    key(Key::Space, true);
    EXPECT_EQ(on<Accelerate>("Accelerate").acc, 0) << "only the player's car reads the keys";
    EXPECT_FALSE(on<HandBrake>("HandBrake").hb);

    AICar& driver = *opponent().getComponent<AICar>();
    // The driver's values are set directly and the shared controls are read after a fifth of a
    // second of driving; hb shows up as isBreaking and right as InputTurn.
    driver.acc = 1;
    driver.right = 1;
    driver.hb = true;
    step(0.2f);
    EXPECT_EQ(on<Accelerate>("Accelerate").acc, 0);
    EXPECT_FALSE(on<HandBrake>("HandBrake").hb);
    EXPECT_EQ(on<RightButton>("RightButton").right, 0);
    EXPECT_TRUE(opponent().isBreaking) << "the opponent drives from its own driver";
    EXPECT_NEAR(opponent().InputTurn, 1, 1e-3f);
}

// The shipped gameplay scene: every control the layout shows stays clear of the others and of the
// heads-up display, inside the screen, on phones and laptops of both shapes and on a tablet.
class ShippedControls : public GameScene {
protected:
    // A file already present in content is replaced; without that option the copy would throw on
    // it.
    ShippedControls() {
        std::filesystem::copy(COUNTERSTEER_CONTENT_DIR, content,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
};

// An upright rectangle in screen pixels. The name points at the path given to boxOf, here a
// literal, so the text is neither copied nor owned.
struct Box {
    const char* name;
    Vec2 min, max;
};

// Gives nothing for an element that is absent, hidden by itself or a parent, or without a frame.
// The test counts the boxes it gets, so a vanished element cannot pass as one that overlaps
// nothing.
std::optional<Box> boxOf(Scene& s, const char* path) {
    SceneObject* o = s.find(path);
    if (!o || !o->activeInHierarchy()) return std::nullopt;
    const std::optional<UiFrame> f = uiFrameOf(*o);
    if (!f) return std::nullopt;
    // The box begins inside out, so the first corner sets all four sides; after that the corners
    // may come in whatever order.
    Box b{path, {1e9f, 1e9f}, {-1e9f, -1e9f}};
    for (Vec2 c : f->screenCorners()) {
        b.min = {std::min(b.min.x, c.x), std::min(b.min.y, c.y)};
        b.max = {std::max(b.max.x, c.x), std::max(b.max.y, c.y)};
    }
    return b;
}

// Boxes that merely share an edge do not overlap: 0 to 100 and 100 to 200 fail the strict
// comparison.
bool overlap(const Box& a, const Box& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// A player's layout pushed as far as the editor lets it go: controls grown and moved up against the
// lap times, the speed panel and the money panel (reference units converted to safe-area fractions).
std::string movedLayout(int type) {
    TouchLayout l = TouchLayout::shipped(type);
    // Copies the shipped placement, changes its centre and size and sets it back, so a control not
    // named below keeps its shipped place.
    auto put = [&](TouchControl c, Vec2 centre, float scale) {
        TouchPlacement p = *l.find(c);
        p.centre = TouchLayout::toFraction(centre, TouchLayout::kReference);
        p.size = p.size * scale;
        l.set(p);
    };
    if (type == 1) {
        put(TouchControl::Gas, {1521, 239}, 1.3f);    // right of the speed panel
        put(TouchControl::HandBrake, {300, 573}, 1);  // under the lap times
    } else {
        put(TouchControl::Gas, {2110, 330}, 1.3f);   // grown where it ships
        put(TouchControl::Brake, {1477, 137}, 1);    // right of the speed panel
        put(TouchControl::Right, {1800, 713}, 1);    // under the money panel
    }
    EXPECT_EQ(l.problem(), "");
    return l.format();
}

TEST_F(ShippedControls, StayClearOfEachOtherAndOfTheDisplayAtEveryScreenShape) {
    // 19.5:9 (the reference), 16:9, 20:9, 21:9 and a 4:3 tablet.
    const Vec2 screens[] = {{2340, 1080}, {1280, 720}, {2400, 1080}, {2520, 1080}, {2048, 1536}};
    // Both control types, at the shipped layout and a moved one, with the dashboard at its own
    // size and at its largest (it grows only where it stays clear of the controls).
    struct Setup {
        int type;
        bool moved;
        int percent;
    };
    // The moved layouts run at 100 percent and the enlarged dashboard with the shipped layouts, so
    // the two changes are not combined.
    for (const Setup& k : {Setup{1, false, 100}, Setup{2, false, 100}, Setup{1, true, 100}, Setup{2, true, 100},
                           Setup{1, false, 150}, Setup{2, false, 150}}) {
        const int type = k.type;
        const bool moved = k.moved;
        freshStore(store);
        Prefs::setInt("ControlType", type);
        Prefs::setInt("DashboardScale", k.percent);
        if (moved) Prefs::setString(TouchLayout::keyOf(type), movedLayout(type));
        Prefs::save();
        ASSERT_TRUE(engine.scenes().loadBuildList());
        ASSERT_TRUE(engine.scenes().loadSceneNow("Game"));
        frames(1);
        Scene& s = scene();
        // The race's panels show once it runs; they must fit beside the controls too.
        for (const char* panel : {"Canvas/Dashboard/SpeedPanel", "Canvas/Dashboard/LapsPanel", "Canvas/Dashboard/TimerPanel",
                                  "Canvas/Dashboard/MoneyPanel"})
            s.findIncludingInactive(panel)->setActive(true);
        if (type == 2 && !moved) {
            EXPECT_EQ(s.find("VehicleCanvas/Decelerate")->getComponent<RectTransform>()->anchoredPosition.x, 1770);
        }
        for (Vec2 screen : screens) {
            SCOPED_TRACE(std::to_string(type) + (moved ? " moved" : "") + " with the dashboard at " + std::to_string(k.percent) + "% at " +
                         std::to_string(static_cast<int>(screen.x)) + "x" +
                         std::to_string(static_cast<int>(screen.y)));
            // No frame is run after the change, so the boxes depend on uiFrameOf working from the
            // present screen size.
            s.system<Overlay2D>().screenSize = screen;
            std::vector<Box> controls, others;
            for (const char* c : {"VehicleCanvas/Accelerate", "VehicleCanvas/Decelerate", "VehicleCanvas/HandBrake",
                                  "VehicleCanvas/LeftButton", "VehicleCanvas/RightButton", "VehicleCanvas/ControlChange"})
                if (auto b = boxOf(s, c)) controls.push_back(*b);
            // Buttons show all six controls, tilt hides the two turn buttons. Without the count a
            // control that failed to show would pass the overlap checks.
            EXPECT_EQ(controls.size(), type == 2 ? 6u : 4u);
            for (const char* o : {"Canvas/Dashboard/SpeedPanel", "Canvas/Dashboard/LapsPanel", "Canvas/Dashboard/TimerPanel",
                                  "Canvas/Dashboard/MoneyPanel", "GameCanvas/LevelText", "GameCanvas/SettingsButton",
                                  "GameCanvas/RestartButton", "GameCanvas/ShopButton", "GameCanvas/Coins"})
                if (auto b = boxOf(s, o)) others.push_back(*b);
            EXPECT_EQ(others.size(), 9u);
            for (size_t i = 0; i < controls.size(); ++i) {
                const Box& a = controls[i];
                EXPECT_TRUE(a.min.x >= 0 && a.min.y >= 0 && a.max.x <= screen.x && a.max.y <= screen.y) << a.name << " is off screen";
                // Starting at i + 1 takes each pair once and keeps a box from meeting itself.
                for (size_t j = i + 1; j < controls.size(); ++j) EXPECT_FALSE(overlap(a, controls[j])) << a.name << " / " << controls[j].name;
                for (const Box& b : others) EXPECT_FALSE(overlap(a, b)) << a.name << " / " << b.name;
            }
        }
    }
}

}  // namespace
}  // namespace cs::test

namespace cs::test {
namespace {

// What the player's car makes of the controls at the start of its physics step.
class CarInput : public Controls {
protected:
    HelicopterCamera& chaseCamera() {
        // Made at the first call and then reused. The camera belongs to the current scene, so call
        // this after start and not across another load.
        if (!camera_) camera_ = &scene().createObject("Chase").addComponent<HelicopterCamera>();
        return *camera_;
    }
    void tilt(float x) {
        // A reading also makes Input report a sensor, which is what the stick test relies on when
        // it sends a tilt of 0.
        Input::push(InputEvent::acceleration({x, 0, -0.95f}));
        frames(1);
    }
    void physicsSteps(int n) {
        // One frame of exactly one physics step each, so n is the number of steps run: 50 make a
        // second.
        for (int i = 0; i < n; ++i) engine.frame(Time::kPhysicsStep);
    }

private:
    HelicopterCamera* camera_ = nullptr;
};

// At a sensitivity of 1 the sideways reading counts double: 0.5 steers 1.0 and 0.75 steers 1.5,
// while 0.02 falls in the dead zone.
TEST_F(CarInput, TiltSteersPastItsDeadZoneAndLeansTheCamera) {
    start(1);
    HelicopterCamera& camera = chaseCamera();
    player().InputTurnSensitivity = 1;
    tilt(0.02f);
    physicsSteps(1);
    EXPECT_EQ(player().InputTurn, 0.0f);
    tilt(0.5f);
    physicsSteps(1);
    EXPECT_NEAR(player().InputTurn, 1.0f, 1e-4) << "reached within one step at 50 steps a second";
    tilt(0.75f);
    physicsSteps(1);
    EXPECT_NEAR(camera.wantedRoll, -20, 1e-4) << "1.5 of steering leans at most 20 degrees";
    // In view 2 a steering of 1.0 leans by 8 and also turns the view by 8 degrees.
    camera.cameraIndex = 2;
    tilt(0.5f);
    physicsSteps(1);
    EXPECT_NEAR(camera.wantedRoll, -8, 1e-4);
    EXPECT_NEAR(camera.wantedYaw, -8, 1e-4);
}

TEST_F(CarInput, AHeldTurnButtonBuildsPastFullLockAndComesBackSlowly) {
    start(2);
    HelicopterCamera& camera = chaseCamera();
    player().InputTurnSensitivity = 1.2f;
    auto& right = on<RightButton>("RightButton");
    right.OnStartTurnRight();
    // The button's value grows by 1 a second, so 150 steps of 0.02 s give 3, and 3 times 1.2 makes
    // 3.6, well past a full lock of 1.
    physicsSteps(150);  // 3 s
    EXPECT_NEAR(right.right, 3, 0.03f);
    EXPECT_NEAR(player().InputTurn, 3.6f, 0.05f);
    EXPECT_NEAR(camera.wantedRoll, -3, 1e-4) << "the buttons lean the camera at most 3 degrees";
    right.OnStopTurnRight();
    // The first step after the release cuts the stored 3 to about 1, so the surplus does not delay
    // the return. From there it falls by about 0.01 a step, hence the tolerance and the 100 steps.
    physicsSteps(1);
    EXPECT_NEAR(right.right, 1, 0.011f);
    physicsSteps(100);
    EXPECT_NEAR(right.right, 0, 0.011f);
}

// How each way of steering by hand moves the wheel in the buttons layout (the desktop's default):
// the touch arrows keep their slow build-up and return; keys and the d-pad reach full lock in a
// fifth of a second and come home as quickly, a counter-steer included; a stick follows at once.
TEST_F(CarInput, EachSteeringSourceHasItsOwnResponseInTheButtonsLayout) {
    struct Source {
        const char* name;
        std::function<void(bool)> press;  // right, held or let go
        float lockMin, lockMax;           // s from pressing to full lock
        float homeMax;                    // s from letting go to within 0.05 of the centre
    };
    // Each helper returns a function that keeps its key or button by value, as it is called long
    // after the helper has returned.
    auto keyPress = [](Key k) { return [k](bool down) { Input::push(InputEvent::keyChange(k, down)); }; };
    auto padPress = [](GamepadButton b) {
        return [b](bool down) {
            InputEvent e;
            e.type = InputEvent::Type::GamepadButtonChange;
            e.button = b;
            e.down = down;
            Input::push(e);
        };
    };
    // At 0.02 s a step, a touch arrow takes about 50 steps to full lock and a key or the d-pad
    // about 10; the stick must be there within two.
    const Source sources[] = {
        {"touch arrow", [&](bool down) { down ? on<RightButton>("RightButton").OnStartTurnRight() : on<RightButton>("RightButton").OnStopTurnRight(); },
         0.95f, 1.05f, 2.1f},
        {"D", keyPress(Key::D), 0.15f, 0.25f, 0.2f},
        {"right arrow key", keyPress(Key::Right), 0.15f, 0.25f, 0.2f},
        {"d-pad", padPress(GamepadButton::DpadRight), 0.15f, 0.25f, 0.2f},
        {"scripted stick", [](bool down) { Input::push(InputEvent::axisValue("Horizontal", down ? 1.0f : 0.0f)); }, 0, 0.05f, 0.05f},
    };
    for (const Source& src : sources) {
        SCOPED_TRACE(src.name);
        freshStore(store);
        // Input is shared between scenes, so keys and the pad of the previous row are cleared
        // before the new one starts.
        Input::reset();
        start(2);
        pad(InputEvent::Type::GamepadConnected, 0);
        physicsSteps(1);
        player().InputTurnSensitivity = 1;
        // Steps until the condition holds and returns the time taken: true after the tenth step
        // means 0.2. If 150 steps are not enough the result is 99, which is beyond every limit in
        // the table.
        auto secondsUntil = [&](const std::function<bool()>& done) {
            for (int i = 1; i <= 150; ++i) {
                physicsSteps(1);
                if (done()) return static_cast<float>(i) * Time::kPhysicsStep;
            }
            return 99.0f;
        };
        src.press(true);
        const float lock = secondsUntil([&] { return player().InputTurn >= 0.999f; });
        // The small allowance keeps float rounding in the step count times step length from
        // failing a time that equals the limit.
        EXPECT_GE(lock + 1e-4f, src.lockMin);
        EXPECT_LE(lock, src.lockMax);
        src.press(false);
        const float home = secondsUntil([&] { return std::fabs(player().InputTurn) < 0.05f; });
        EXPECT_LE(home, src.homeMax);
        Input::reset();
    }
}

TEST_F(CarInput, AKeyCounterSteersThroughTheCentreAtOnce) {
    start(2);
    player().InputTurnSensitivity = 1;
    Input::push(InputEvent::keyChange(Key::D, true));
    physicsSteps(20);
    ASSERT_NEAR(player().InputTurn, 1, 1e-4f);
    // Both events go in before the next step, so the wheel has no step in between in which to
    // drift home.
    Input::push(InputEvent::keyChange(Key::D, false));
    Input::push(InputEvent::keyChange(Key::A, true));
    int steps = 0;
    // The cap ends the loop if the wheel sticks; 100 steps are 2 s, which the limit below rejects.
    while (player().InputTurn > -0.999f && steps < 100) {
        physicsSteps(1);
        ++steps;
    }
    // The swing from 1 to -1 is two units, at 0.2 s each, or 20 steps.
    EXPECT_LE(static_cast<float>(steps) * Time::kPhysicsStep, 0.4f) << "full right to full left";
    Input::push(InputEvent::keyChange(Key::A, false));
    physicsSteps(10);
    EXPECT_EQ(player().InputTurn, 0.0f) << "let go, the wheel is back in the middle within 0.2 s";
    EXPECT_EQ(on<LeftButton>("LeftButton").left, 0.0f) << "the keys leave the touch arrows alone";
}

// The stick's path (a pad's stick, or "axis Horizontal" of an input script) steers whatever the
// layout; where the tilt is emulated from that same axis it steers once, not twice.
TEST_F(CarInput, TheStickSteersInEveryLayoutAndOnlyOnce) {
    struct Case {
        const char* name;
        int stored;
        bool sensor;
    };
    const Case cases[] = {
        {"buttons", 2, false},
        {"tilt emulated from the axis", 1, false},
        {"tilt from a level phone", 1, true},
        {"on-screen wheel", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshStore(store);
        Input::reset();
        // Three options, so that the stored 3 selects the wheel; with two it would fall back to
        // tilt.
        start(c.stored, 3);
        // A level reading makes the sensor present but steers nothing, so all the steering seen
        // comes from the axis.
        if (c.sensor) tilt(0);
        ASSERT_EQ(Input::hasAccelerometer(), c.sensor);
        player().InputTurnSensitivity = 1.2f;
        Input::push(InputEvent::axisValue("Horizontal", 0.6f));
        physicsSteps(25);
        // 0.6 times 1.2 is 0.72; counted twice it would be 1.44.
        EXPECT_NEAR(player().InputTurn, 0.72f, 1e-3f);
        Input::push(InputEvent::axisValue("Horizontal", 0));
        physicsSteps(25);
        EXPECT_NEAR(player().InputTurn, 0, 1e-3f);
        Input::reset();
    }
}

TEST_F(CarInput, AGamePadStickSteersPastItsDeadZoneAndTheDpadWinsWhenStronger) {
    start(2);
    pad(InputEvent::Type::GamepadConnected, 0);
    player().InputTurnSensitivity = 1;
    struct Steer {
        const char* name;
        float stick;
        bool dpadLeft;
        float expected;
    };
    // The second row fits a dead zone of 0.15: 0.575 - 0.15 is half of the 0.85 left above it. By
    // the same rule 0.3 steers about 0.18, which loses to the d-pad's full 1.
    const Steer steers[] = {
        {"inside the dead zone", 0.12f, false, 0},
        {"rescaled beyond it", 0.575f, false, 0.5f},
        {"full left", -1, false, -1},
        {"the d-pad wins over a weaker stick", 0.3f, true, -1},
    };
    for (const Steer& st : steers) {
        SCOPED_TRACE(st.name);
        padButton(GamepadButton::DpadLeft, st.dpadLeft);
        padAxis(GamepadAxis::LeftX, st.stick);
        physicsSteps(25);
        EXPECT_NEAR(player().InputTurn, st.expected, 1e-4f);
    }
    // The last row leaves the d-pad held and the stick off centre, so the steering has to drop
    // because the pad is gone.
    pad(InputEvent::Type::GamepadDisconnected, 0);
    physicsSteps(25);
    EXPECT_EQ(player().InputTurn, 0.0f) << "an unplugged pad steers no more";
}

TEST_F(CarInput, BothPedalsAtOnceAreOneHandBrakeStepAndCancelTheThrottle) {
    start(2);  // the countdown has not run, so the car itself holds no throttle: the pedals show it
    auto& gas = on<Accelerate>("Accelerate");
    auto& brake = on<Decelerate>("Decelerate");
    gas.OnStartAcceleration();
    brake.OnStartDeceleration();
    physicsSteps(1);
    EXPECT_EQ(player().handBrake, 1.0f);
    EXPECT_FALSE(gas.pressed);
    EXPECT_EQ(gas.acc, 0.0f);
    EXPECT_TRUE(brake.pressed) << "the brake stays held, at no value until pressed anew";
    physicsSteps(1);
    EXPECT_EQ(player().handBrake, 0.0f) << "one step only";
    EXPECT_EQ(gas.acc, 0.0f) << "the car rolls on without throttle";
    // The brake gave up its value but kept its pressed flag, which is enough for the new press of
    // the gas to count as both pedals.
    gas.OnStartAcceleration();
    physicsSteps(1);
    EXPECT_EQ(player().handBrake, 1.0f) << "with the brake still held, pressing the gas is both pedals again";
    // The brake is let go first; pressing the gas before that would be both pedals again and lose
    // the throttle.
    brake.OnStopDeceleration();
    gas.OnStartAcceleration();
    physicsSteps(1);
    EXPECT_EQ(player().handBrake, 0.0f);
    EXPECT_EQ(gas.acc, 1.0f) << "pressed anew, the gas holds";
}

}  // namespace
}  // namespace cs::test
