// The player's controls: remapped keys and pad buttons drive the car's controls (and the old ones no
// longer do), a key another action has is refused by name, the tilt's dead zone, centre and curve
// and the stick's dead zone reach the steering, everything survives a scene change through the
// store, bad stored values fall back with one log line, and the CONTROLS page captures presses.

#include <filesystem>
#include <functional>

#include "camera/HelicopterCamera.h"
#include "core/input/Input.h"
#include "core/scene/Time.h"
#include "core/ui/Button.h"
#include "core/ui/Text.h"
#include "flow/BackNavigation.h"
#include "game/GameScene.h"
#include "level/Game.h"
#include "settings/ControlSettings.h"
#include "settings/ControlsPage.h"
#include "settings/SettingsManager.h"
#include "settings/SettingsPages.h"
#include "vehicle/Accelerate.h"
#include "vehicle/CarInputController.h"
#include "vehicle/Decelerate.h"
#include "vehicle/DriftController.h"
#include "vehicle/HandBrake.h"

namespace cs::test {
namespace {

// The one name serves as both object name and component type, so control("HandBrake") yields an
// object "HandBrake" with an Image and a HandBrake component. on<T>() and the
// "@/VehicleCanvas/..." references below rely on those object names.
std::string control(const char* name) {
    return std::string(R"({"name": ")") + name + R"(", "components": [{"type": "Image"}, {"type": ")" + name + R"("}]})";
}

// A free ride with the player's car alone, the canvas controls and the settings beside the manager.
std::string driveScene() {
    // Templates is inactive, so the level and the car in it serve only as sources for Game, which
    // refers to them by path. Gravity is off for the car because the scene has no ground to hold
    // it. The car has two camera targets, and acts() recognises the camera action by a change of
    // cameraIndex.
    return R"({"scene": "Test", "objects": [
      {"name": "Game", "components": [{"type": "Game", "Cars": ["@/Templates/Car"], "levelTemplates": ["@/Templates/Level"],
                                       "vehicleCanvas": "@/VehicleCanvas"}]},
      {"name": "SettingsManager", "components": [{"type": "SettingsManager"}, {"type": "ControlSettings"}]},
      {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}, {"type": "HelicopterCamera"}]},
      {"name": "Templates", "active": false, "children": [
        {"name": "Level", "components": [{"type": "Level", "levelName": "Controls", "freeRide": true}], "children": [
          {"name": "Spawn", "components": [{"type": "SpawnPoint"}]}]},
        {"name": "Car", "components": [{"type": "RigidBody", "useGravity": false}, {"type": "BoxCollider", "size": [2, 1, 4]},
            {"type": "DriftController"}, {"type": "CarInputController"}], "children": [
          {"name": "Body", "components": [{"type": "MeshRenderer", "materials": [{"shader": "Emissive"}]},
                                           {"type": "CarSetup", "carName": "Tester"}]},
          {"name": "Behind", "components": [{"type": "CameraTarget"}]},
          {"name": "Above", "components": [{"type": "CameraTarget"}]}]}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Dashboard", "children": [{"name": "SpeedPanel"}, {"name": "LapsPanel"}]}]},
      {"name": "VehicleCanvas", "components": [{"type": "Canvas"}], "children": [
        )" + control("Accelerate") + "," + control("Decelerate") + "," + control("HandBrake") + "," +
           control("LeftButton") + "," + control("RightButton") + R"(,
        {"name": "ControlChange", "components": [{"type": "Image"}, {"type": "ControlChange", "Options": ["tilt", "steerbuttons"],
            "PositionAcceleration": "@/VehicleCanvas/Accelerate", "PositionDeceleration": "@/VehicleCanvas/Decelerate",
            "PositionHandbrake": "@/VehicleCanvas/HandBrake", "LeftButton": "@/VehicleCanvas/LeftButton",
            "RightButton": "@/VehicleCanvas/RightButton"}]}]}]})";
}

// Fixture for driving with remapped controls. A test fills the store, calls start(), then feeds
// input events through Input and reads the result off the car, the canvas controls or the camera.
// The helpers dereference what they look up without a check, so start() has to come first.
class ControlsSetup : public GameScene {
protected:
    // The accelerometer flag is static state of Input and outlives the fixture, so it is cleared
    // here for tests that expect no tilt sensor.
    ~ControlsSetup() override { Input::setAccelerometerPresent(false); }

    /// The scene with whatever the store holds now, started.
    void start(int controlType = 2) {
        // The control type goes into the store before the load, so the scene finds it there as it
        // starts. The tilt tests pass 1; the others keep 2.
        Prefs::setInt("ControlType", controlType);
        Prefs::save();
        load(driveScene());
        frames(1);
        // A failed ASSERT in a helper returns from the helper only, so the calling test carries on
        // after it.
        ASSERT_NE(ControlSettings::ins, nullptr);
        ASSERT_NE(Game::ins->getPlayerCar(), nullptr);
    }
    ControlSettings& settings() { return *ControlSettings::ins; }
    /// A fresh empty store for the next case of a table (the old one goes after the new one is in).
    void freshStore() {
        // Prefs is handed a raw pointer while the fixture's store member owns the object.
        // Installing the new store before the assignment destroys the old one means Prefs never
        // points at a dead store.
        auto fresh = PreferenceStore::openInMemory();
        Prefs::install(fresh.get());
        store = std::move(fresh);
    }
    DriftController& player() { return *Game::ins->getPlayerCar(); }
    template <class T>
    T& on(const char* name) {
        // The lookup includes inactive objects, so a control that is switched off can still be
        // read. The name must be one of those under VehicleCanvas and the object must carry a T.
        return *scene().findIncludingInactive(std::string("VehicleCanvas/") + name)->getComponent<T>();
    }
    void key(Key k, bool down) {
        // The key stays down until the opposite change is pushed, so a caller can look at the game
        // between the two calls.
        Input::push(InputEvent::keyChange(k, down));
        frames(1);
    }
    void padPress(PadControl c, bool down) {
        InputEvent e;
        // The triggers are axes, not buttons, so a press is sent as a full pull of 1 and a release
        // as 0. They must be picked out here, before the cast below, which is for buttons only.
        if (c == PadControl::LeftTrigger || c == PadControl::RightTrigger) {
            e.type = InputEvent::Type::GamepadAxisValue;
            e.axis = c == PadControl::LeftTrigger ? GamepadAxis::LeftTrigger : GamepadAxis::RightTrigger;
            e.value = down ? 1.0f : 0.0f;
        } else {
            e.type = InputEvent::Type::GamepadButtonChange;
            // This relies on the button values of PadControl running in the same order as
            // GamepadButton, each one higher. Inserting or reordering a value in just one of the
            // enums would make the tests press the wrong button.
            e.button = static_cast<GamepadButton>(static_cast<int>(c) - 1);
            e.down = down;
        }
        Input::push(e);
        frames(1);
    }
    static void plugPad() {
        InputEvent e;
        e.type = InputEvent::Type::GamepadConnected;
        e.name = "Test pad";
        // The event is only queued; the pad counts as connected once a frame has run, which is
        // left to the caller.
        Input::push(e);
    }
    void physicsSteps(int n) {
        // Each frame lasts exactly one physics step, so n frames advance the simulation by n steps
        // of time.
        for (int i = 0; i < n; ++i) engine.frame(Time::kPhysicsStep);
    }
    HelicopterCamera& chaseCamera() { return *scene().find("Main Camera")->getComponent<HelicopterCamera>(); }
    // The camera index before the press. keyActs() and padActs() set it, and acts() compares
    // against it, so calling acts() for the camera without them would compare with a stale value.
    int cameraBefore_ = 0;

    /// What each action does to the game while its key (or button) is held this frame.
    bool acts(ControlAction a) {
        // Accelerate, brake and hand brake are read from the canvas controls, which shows that
        // keys and pad buttons end up in the same place as touch. Steering is asked of the car's
        // controller, where only the sign matters: negative is left, positive is right.
        switch (a) {
            case ControlAction::Accelerate: return on<Accelerate>("Accelerate").acc == 1;
            case ControlAction::Brake: return on<Decelerate>("Decelerate").dcc == -1;
            case ControlAction::Left: return player().getComponent<CarInputController>()->stepSteer(0.1f) < 0;
            case ControlAction::Right: return player().getComponent<CarInputController>()->stepSteer(0.1f) > 0;
            case ControlAction::HandBrake: return on<HandBrake>("HandBrake").hb;
            case ControlAction::Camera: return chaseCamera().cameraIndex != cameraBefore_;
            case ControlAction::Pause: return BackNavigation::pressed();
            // Count is not an action; it is listed so that the switch names every value without a
            // default, and it ends in the false below.
            case ControlAction::Count: break;
        }
        return false;
    }
    /// Presses `k`, reads what the action does in that frame, lets go (and a frame to settle).
    bool keyActs(Key k, ControlAction a) {
        // The index has to be noted before the press, since the press itself is what moves the
        // camera on.
        cameraBefore_ = chaseCamera().cameraIndex;
        key(k, true);
        // Read while the key is still down: the held controls and the back press are gone again
        // after the release.
        const bool did = acts(a);
        key(k, false);
        frames(1);
        return did;
    }
    bool padActs(PadControl c, ControlAction a) {
        // The same order as in keyActs(): note the camera, press, read while held, release,
        // settle.
        cameraBefore_ = chaseCamera().cameraIndex;
        padPress(c, true);
        const bool did = acts(a);
        padPress(c, false);
        frames(1);
        return did;
    }
};

// One row per action: the key and pad control it is moved to, and the defaults it has to stop
// answering.
struct Remap {
    ControlAction action;
    Key key, old;
    PadControl pad, oldPad;
};
// No new key or button here is the default of another action. A row that broke this would be
// turned down as a conflict, and its test would fail for a reason unrelated to the remap.
const Remap kRemaps[] = {
    {ControlAction::Accelerate, Key::I, Key::W, PadControl::RightShoulder, PadControl::RightTrigger},
    {ControlAction::Brake, Key::K, Key::S, PadControl::LeftShoulder, PadControl::LeftTrigger},
    {ControlAction::Left, Key::J, Key::A, PadControl::West, PadControl::DpadLeft},
    {ControlAction::Right, Key::L, Key::D, PadControl::East, PadControl::DpadRight},
    {ControlAction::HandBrake, Key::RightShift, Key::Space, PadControl::RightStick, PadControl::South},
    {ControlAction::Camera, Key::C, Key::V, PadControl::Back, PadControl::North},
    {ControlAction::Pause, Key::P, Key::Escape, PadControl::Guide, PadControl::Start},
};

TEST_F(ControlsSetup, AStoredRemapDrivesByTheNewKeyAndButtonAndNoLongerByTheOld) {
    for (const Remap& r : kRemaps) {
        const ControlSettings::ActionInfo& info = ControlSettings::info(r.action);
        // Keys and pad controls are stored by name, so writing keyName() and padControlName() here
        // also checks that the names can be read back when the scene starts.
        SCOPED_TRACE(std::string(info.keyPref));
        // As --pref would leave it before the scene starts.
        Prefs::setString(info.keyPref, keyName(r.key));
        Prefs::setString(info.padPref, padControlName(r.pad));
        Prefs::save();
        // Each row loads the scene anew, because the point is what the settings pick up from the
        // store at the start, not what a setter changes live.
        start();
        plugPad();
        frames(1);
        EXPECT_TRUE(keyActs(r.key, r.action)) << "the new key";
        EXPECT_FALSE(keyActs(r.old, r.action)) << "the default key";
        EXPECT_TRUE(padActs(r.pad, r.action)) << "the new pad button";
        EXPECT_FALSE(padActs(r.oldPad, r.action)) << "the default pad button";
        // With both entries gone, the next row starts with the defaults for every other action, so
        // its result depends on its own remap alone.
        Prefs::deleteKey(info.keyPref);
        Prefs::deleteKey(info.padPref);
        Prefs::save();
    }
}

TEST_F(ControlsSetup, ARemapAppliesAtOnceAndTheDefaultLayoutKeepsItsArrowsOnlyUntilThen) {
    start();
    EXPECT_TRUE(keyActs(Key::W, ControlAction::Accelerate));
    EXPECT_TRUE(keyActs(Key::Up, ControlAction::Accelerate)) << "the arrow of the default layout";
    // An empty string from setKey() means the key was accepted; otherwise it returns the message
    // for the player.
    EXPECT_EQ(settings().setKey(ControlAction::Accelerate, Key::I), "");
    EXPECT_TRUE(keyActs(Key::I, ControlAction::Accelerate));
    EXPECT_FALSE(keyActs(Key::W, ControlAction::Accelerate));
    EXPECT_FALSE(keyActs(Key::Up, ControlAction::Accelerate)) << "a remapped action answers its new key alone";
    EXPECT_EQ(Prefs::getString("KeyAccelerate"), "I");
    expectSaved("setKey");

    // Another action taking an arrow takes it from the default layout too.
    EXPECT_EQ(settings().setKey(ControlAction::Left, Key::Down), "");
    // Brake had S and the down arrow. The arrow now steers left and nothing else, while S still
    // brakes, because Brake itself was not remapped.
    EXPECT_TRUE(keyActs(Key::Down, ControlAction::Left));
    EXPECT_FALSE(keyActs(Key::Down, ControlAction::Brake));
    EXPECT_TRUE(keyActs(Key::S, ControlAction::Brake));
}

TEST_F(ControlsSetup, AKeyOrButtonAnotherActionHasIsRefusedByNameAndNothingChanges) {
    start();
    GameScene::keepStored();
    // The binding is a callable so that it runs inside the loop, under its own trace and after the
    // subscription. `names` is the label of the action that holds the key and only has to occur
    // somewhere in the message.
    struct Case {
        const char* name;
        std::function<std::string()> bind;
        const char* names;
    };
    const Case cases[] = {
        {"brake on W", [&] { return settings().setKey(ControlAction::Brake, Key::W); }, "ACCELERATE"},
        {"camera on Space", [&] { return settings().setKey(ControlAction::Camera, Key::Space); }, "HAND BRAKE"},
        {"pause on A", [&] { return settings().setKey(ControlAction::Pause, Key::A); }, "STEER LEFT"},
        {"hand brake on the right trigger", [&] { return settings().setPad(ControlAction::HandBrake, PadControl::RightTrigger); },
         "ACCELERATE"},
        {"camera on Start", [&] { return settings().setPad(ControlAction::Camera, PadControl::Start); }, "PAUSE"},
    };
    int announced = 0;
    // A listener counts the change announcements, so a refused binding that still told the rest of
    // the game about a change would show up here.
    ControlSettings::onControlsChanged.subscribe(settings(), [&] { ++announced; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = c.bind();
        EXPECT_NE(message.find(c.names), std::string::npos) << message;
    }
    EXPECT_EQ(announced, 0);
    // A refusal leaves no trace in the store: nothing waits to be written, and further down no key
    // entry has come into being.
    EXPECT_EQ(Prefs::store().pendingWrites(), 0);
    // Checking all actions, not just the refused ones, also catches a swap in which the other
    // action would have lost its key.
    for (const ControlSettings::ActionInfo& a : ControlSettings::actions()) {
        SCOPED_TRACE(std::string(a.inputName));
        EXPECT_EQ(settings().key(a.action), a.defaultKey);
        EXPECT_EQ(settings().pad(a.action), a.defaultPad);
        EXPECT_FALSE(Prefs::hasKey(a.keyPref));
    }
    // W still belongs to Accelerate in play and does not brake as well.
    EXPECT_TRUE(keyActs(Key::W, ControlAction::Accelerate));
    EXPECT_FALSE(keyActs(Key::W, ControlAction::Brake));
}

TEST_F(ControlsSetup, TiltSteersThroughTheDeadZoneCentreAndCurve) {
    Input::setAccelerometerPresent(true);
    // With sensitivity 1 the turn is twice the distance from the centre: 0.2 g gives 0.4, and full
    // lock, 1, comes at 0.5 g. The dead zone is a threshold and is not subtracted, so 0.031 gives
    // 0.062. The curve raises the share of full lock to the power 1 + 2 * curve: 0.4 becomes 0.064
    // at curve 1 and 0.16 at 0.5. Beyond full lock the line is straight again, so 0.7 g gives 1.4.
    struct Case {
        const char* name;
        float deadZone, centre, curve, tilt, turn;
    };
    const Case cases[] = {
        {"defaults: inside the dead zone", 0.03f, 0, 0, 0.029f, 0},
        {"defaults: just past it, linear", 0.03f, 0, 0, 0.031f, 0.062f},
        {"defaults: 0.2 g", 0.03f, 0, 0, 0.2f, 0.4f},
        {"defaults: to the left", 0.03f, 0, 0, -0.2f, -0.4f},
        {"a wide dead zone swallows 0.2 g", 0.25f, 0, 0, 0.2f, 0},
        {"a wide dead zone, tilted past it", 0.25f, 0, 0, 0.3f, 0.6f},
        {"centred at 0.2 g, 0.2 g is straight", 0.03f, 0.2f, 0, 0.2f, 0},
        {"centred at 0.2 g, flat steers left", 0.03f, 0.2f, 0, 0.0f, -0.4f},
        {"centred at -0.1 g, 0.2 g steers more", 0.03f, -0.1f, 0, 0.2f, 0.6f},
        {"progressive: 0.2 g is 0.4 cubed of full lock", 0.03f, 0, 1, 0.2f, 2 * 0.5f * 0.064f},
        {"half progressive: squared", 0.03f, 0, 0.5f, 0.2f, 2 * 0.5f * 0.16f},
        {"progressive keeps full lock at 0.5 g", 0.03f, 0, 1, 0.5f, 1.0f},
        {"progressive past full lock stays linear", 0.03f, 0, 1, 0.7f, 1.4f},
    };
    start(1);
    // A sensitivity of 1 keeps the car's own scaling out of the expected numbers.
    player().InputTurnSensitivity = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The setters work on the running scene, so the cases share one start(). Each case sets
        // all three values, and so nothing carries over from the row before.
        settings().setTiltDeadZone(c.deadZone);
        settings().setTiltCentreX(c.centre);
        settings().setTiltCurve(c.curve);
        Input::push(InputEvent::acceleration({c.tilt, 0, -0.95f}));
        // The frame takes in the tilt event; the physics step after it turns the reading into
        // InputTurn.
        frames(1);
        physicsSteps(1);
        EXPECT_NEAR(player().InputTurn, c.turn, 1e-5f);
    }
}

TEST_F(ControlsSetup, RecentreTakesTheTiltOfNowAsStraight) {
    Input::setAccelerometerPresent(true);
    start(1);
    player().InputTurnSensitivity = 1;
    Input::push(InputEvent::acceleration({0.15f, 0, -0.95f}));
    frames(1);
    physicsSteps(1);
    EXPECT_NEAR(player().InputTurn, 0.3f, 1e-5f);
    // No new tilt event follows. The same 0.15 g that gave 0.3 now gives 0, so the change comes
    // from the centre alone.
    settings().recentre();
    physicsSteps(1);
    EXPECT_NEAR(player().InputTurn, 0.0f, 1e-5f);
    EXPECT_NEAR(Prefs::getFloat("TiltCentreX"), 0.15f, 1e-6f);
    expectSaved("recentre");
}

TEST_F(ControlsSetup, TheStickIgnoresWhatLiesInsideItsDeadZone) {
    start();
    plugPad();
    // Unlike the tilt, the stick is rescaled beyond its dead zone, so steering begins at 0 and
    // still reaches 1: 0.3 with a zone of 0.15 gives 0.15 / 0.85, about 0.176, and 0.7 with 0.4
    // gives 0.3 / 0.6 = 0.5.
    struct Case {
        const char* name;
        float deadZone, stick, steer;
    };
    const Case cases[] = {
        {"default 0.15: 0.1 is nothing", 0.15f, 0.1f, 0},
        {"default 0.15: 0.3 steers, rescaled", 0.15f, 0.3f, 0.15f / 0.85f},
        {"0.4: 0.3 is nothing", 0.4f, 0.3f, 0},
        {"0.4: 0.7 steers half", 0.4f, 0.7f, 0.5f},
        {"0: every bit steers", 0.0f, -0.05f, -0.05f},
    };
    // The scene is not reloaded in the loop, so this reference stays valid for all cases.
    CarInputController& hands = *player().getComponent<CarInputController>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings().setPadDeadZone(c.deadZone);
        InputEvent e;
        e.type = InputEvent::Type::GamepadAxisValue;
        e.axis = GamepadAxis::LeftX;
        e.value = c.stick;
        Input::push(e);
        frames(1);
        EXPECT_NEAR(hands.stepSteer(0.0f), c.steer, 1e-5f);
    }
}

TEST_F(ControlsSetup, EverySettingSurvivesTheNextSceneAndResetPutsTheDefaultsBack) {
    Input::setAccelerometerPresent(true);
    start();
    ASSERT_EQ(settings().setKey(ControlAction::HandBrake, Key::B), "");
    ASSERT_EQ(settings().setPad(ControlAction::Camera, PadControl::LeftStick), "");
    settings().setTiltDeadZone(0.1f);
    settings().setTiltCurve(0.4f);
    settings().setPadDeadZone(0.3f);
    Input::push(InputEvent::acceleration({-0.12f, 0, -0.95f}));
    // recentre() takes the current reading, so the event has to be taken in by a frame first.
    frames(1);
    settings().recentre();
    expectSaved("the controls page's changes");

    // A new scene, and the input forgets its bindings as a restarted game would have none.
    Input::reset();
    start();
    EXPECT_EQ(settings().key(ControlAction::HandBrake), Key::B);
    EXPECT_EQ(settings().pad(ControlAction::Camera), PadControl::LeftStick);
    EXPECT_NEAR(settings().tiltDeadZone(), 0.1f, 1e-6f);
    EXPECT_NEAR(settings().tiltCurve(), 0.4f, 1e-6f);
    EXPECT_NEAR(settings().padDeadZone(), 0.3f, 1e-6f);
    EXPECT_NEAR(settings().tiltCentreX(), -0.12f, 1e-6f);
    EXPECT_TRUE(keyActs(Key::B, ControlAction::HandBrake));
    EXPECT_FALSE(keyActs(Key::Space, ControlAction::HandBrake));

    settings().resetToDefaults();
    expectSaved("RESET");
    // Forgetting the bindings and loading again shows that the reset reached the store and did not
    // just change the running scene.
    Input::reset();
    start();
    for (const ControlSettings::ActionInfo& a : ControlSettings::actions()) {
        SCOPED_TRACE(std::string(a.inputName));
        EXPECT_EQ(settings().key(a.action), a.defaultKey);
        EXPECT_EQ(settings().pad(a.action), a.defaultPad);
    }
    EXPECT_EQ(settings().tiltDeadZone(), ControlSettings::kDefaultTiltDeadZone);
    EXPECT_EQ(settings().tiltCentreX(), 0.0f);
    EXPECT_EQ(settings().tiltCurve(), 0.0f);
    EXPECT_EQ(settings().padDeadZone(), ControlSettings::kDefaultPadDeadZone);
    EXPECT_TRUE(keyActs(Key::Space, ControlAction::HandBrake));
    EXPECT_FALSE(keyActs(Key::B, ControlAction::HandBrake));
}

TEST_F(ControlsSetup, BadStoredValuesFallBackToTheDefaultWithOneLineNamingTheKey) {
    // `store` plants one bad value, `key` is the entry the log line must name, and `fellBack`
    // looks at the result after the start. For the taken key the later action gives way: Camera
    // returns to V while HandBrake keeps Space.
    struct Case {
        const char* name;
        std::function<void()> store;
        const char* key;
        std::function<bool()> fellBack;
    };
    const Case cases[] = {
        {"unknown key", [] { Prefs::setString("KeyAccelerate", "Turbo"); }, "KeyAccelerate",
         [&] { return settings().key(ControlAction::Accelerate) == Key::W; }},
        {"unknown pad button", [] { Prefs::setString("PadBrake", "Trigger3"); }, "PadBrake",
         [&] { return settings().pad(ControlAction::Brake) == PadControl::LeftTrigger; }},
        {"a key an earlier action has", [] { Prefs::setString("KeyCamera", "Space"); }, "KeyCamera",
         [&] { return settings().key(ControlAction::Camera) == Key::V && settings().key(ControlAction::HandBrake) == Key::Space; }},
        {"a dead zone out of range", [] { Prefs::setFloat("TiltDeadZone", 5.0f); }, "TiltDeadZone",
         [&] { return settings().tiltDeadZone() == ControlSettings::kDefaultTiltDeadZone; }},
        {"a centre out of range", [] { Prefs::setFloat("TiltCentreX", -0.9f); }, "TiltCentreX",
         [&] { return settings().tiltCentreX() == 0.0f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a new store the bad value of the case before would still be there and log a
        // second line.
        freshStore();
        c.store();
        Prefs::save();
        std::vector<std::string> lines;
        // The sink holds a reference to the local `lines`, so the previous sink must be back
        // before this round of the loop ends.
        Log::Sink previous = Log::setSink([&](const LogLine& l) {
            // The manager's own remark on the window this scene lacks is not about the store.
            if (l.subsystem == "Settings" && l.message.find("[SettingsManager]") == std::string::npos) lines.push_back(l.message);
        });
        // The stored values are read and judged during this start, so the sink has to be in place
        // by now. A failed ASSERT inside start() still comes back here, and the sink is restored.
        start();
        Log::setSink(previous);
        EXPECT_TRUE(c.fellBack());
        // An ASSERT, because the next check reads lines[0], which an empty list does not have.
        ASSERT_EQ(lines.size(), 1u);
        // rfind() from position 0 matches only at the beginning, so the message must open with the
        // key and a colon, as in "KeyAccelerate:".
        EXPECT_EQ(lines[0].rfind(std::string(c.key) + ":", 0), 0u) << lines[0];
    }
}

// The CONTROLS page of the shipped settings window.
constexpr const char* kWindowScene = R"({ "scene": "Test", "objects": [
  { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
      { "template": "templates/ui/SettingsWindow.json", "name": "SettingsWindow" } ] },
  { "name": "SettingsManager", "components": [
      { "type": "SettingsManager", "settingsWindow": "@/Canvas/SettingsWindow" }, { "type": "ControlSettings" } ] } ] })";

// Fixture for the CONTROLS page: it opens the real window template, clicks cells as a player would
// and reads back the texts. page_ points into the loaded scene and is set by open().
class ControlsPageTest : public GameScene {
protected:
    ControlsPageTest() {
        // The scene names the window by a path under the test's content folder, so the template
        // has to be copied there before open() loads the scene. Overwriting lets every test repeat
        // the copy.
        std::filesystem::create_directories(content / "templates/ui");
        std::filesystem::copy_file(std::filesystem::path(COUNTERSTEER_CONTENT_DIR) / "templates/ui/SettingsWindow.json",
                                   content / "templates/ui/SettingsWindow.json", std::filesystem::copy_options::overwrite_existing);
    }
    // The handler was added under `this`, and the handler list outlives the fixture, so it is
    // taken out under the same key.
    ~ControlsPageTest() override { BackNavigation::remove(this); }

    /// The window open on the CONTROLS page, in a scene whose back press closes the window.
    void open() {
        load(kWindowScene);
        frames(1);
        // The screen's own back handler, there before the window opens (as the game flow's is).
        BackNavigation::add(this, [] {
            SettingsManager::ins->closeSettingsWindow();
            return true;
        });
        SettingsManager::ins->showSettingsWindow(false);
        SceneObject& window = *scene().findIncludingInactive("Canvas/SettingsWindow");
        auto& pages = *window.getComponent<SettingsPages>();
        // The page is reached by its tab, as a player reaches it. The lookup goes by title, so
        // renaming CONTROLS in the template means changing it here too.
        pages.pages[static_cast<size_t>(pages.pageIndex("CONTROLS"))].tab->getComponent<Button>()->click();
        frames(1);
        page_ = window.find("ControlsPage")->getComponent<ControlsPage>();
        ASSERT_NE(page_, nullptr);
    }
    std::string cell(const char* row, const char* which) {
        // `row` is the name of the binding's object, such as "HandBrake", and `which` is "Key" or
        // "Pad".
        return page_->object().find(std::string("Bindings/") + row + "/" + which + "/Text")->getComponent<Text>()->getText();
    }
    void tap(const char* row, const char* which) {
        // Clicking a cell starts the capture; the frame lets the page put up its prompt before
        // anything is pressed.
        page_->object().find(std::string("Bindings/") + row + "/" + which)->getComponent<Button>()->click();
        frames(1);
    }
    std::string message() { return page_->object().find("Message")->getComponent<Text>()->getText(); }
    void key(Key k) {
        // The page gets its frame with the key down before the back handlers are polled. The other
        // way round, an Escape meant to cancel a capture would reach the window's handler first
        // and close it.
        Input::push(InputEvent::keyChange(k, true));
        frames(1);
        BackNavigation::poll();  // as the screen's own controller does every frame, after the page
        Input::push(InputEvent::keyChange(k, false));
        frames(1);
    }
    bool windowOpen() { return scene().findIncludingInactive("Canvas/SettingsWindow")->activeSelf(); }

    ControlsPage* page_ = nullptr;
};

TEST_F(ControlsPageTest, ACellTakesTheNextKeyRefusesATakenOneAndEscapeOnlyCancels) {
    open();
    EXPECT_EQ(cell("Accelerate", "Key"), "W / UP");
    EXPECT_EQ(cell("HandBrake", "Pad"), "SOUTH");

    tap("Accelerate", "Key");
    EXPECT_EQ(cell("Accelerate", "Key"), "PRESS A KEY");
    // The key goes to the waiting cell, and the cell, the live setting and the store must then all
    // agree.
    key(Key::I);
    EXPECT_EQ(cell("Accelerate", "Key"), "I");
    EXPECT_EQ(ControlSettings::ins->key(ControlAction::Accelerate), Key::I);
    EXPECT_EQ(Prefs::getString("KeyAccelerate"), "I");

    tap("Brake", "Key");
    key(Key::I);
    EXPECT_EQ(message(), "I IS ALREADY THE KEY FOR ACCELERATE");
    EXPECT_EQ(cell("Brake", "Key"), "S / DOWN");
    // A refusal ends the capture as well, so the next key does nothing to this cell, and its old
    // text returns in place of the prompt.
    EXPECT_FALSE(page_->capturing());

    tap("Camera", "Key");
    key(Key::Escape);
    EXPECT_FALSE(page_->capturing());
    EXPECT_EQ(cell("Camera", "Key"), "V");
    EXPECT_TRUE(windowOpen()) << "Escape cancelled the capture and did not also close the window";
    // The same key a second time, now with no capture to cancel, gets through to the back handler.
    key(Key::Escape);
    EXPECT_FALSE(windowOpen()) << "without a capture Escape goes back as before";
}

TEST_F(ControlsPageTest, APadCellTakesTheNextButtonOrTriggerAndResetRestoresEverything) {
    open();
    InputEvent plug;
    plug.type = InputEvent::Type::GamepadConnected;
    // Only queued here; the frame inside tap() connects the pad.
    Input::push(plug);
    tap("HandBrake", "Pad");
    EXPECT_EQ(cell("HandBrake", "Pad"), "PRESS A BUTTON");
    key(Key::H);  // a key does not end a pad capture
    EXPECT_TRUE(page_->capturing());
    InputEvent trigger;
    trigger.type = InputEvent::Type::GamepadAxisValue;
    trigger.axis = GamepadAxis::LeftTrigger;
    // A trigger pulled this far counts as a press even though it arrives as an axis value.
    trigger.value = 0.9f;
    Input::push(trigger);
    frames(1);
    EXPECT_EQ(message(), "LEFT TRIGGER IS ALREADY THE BUTTON FOR BRAKE");
    // The trigger is let go before the next capture, which would otherwise start with it still
    // pulled. The refusal ended the first capture, hence the second tap.
    trigger.value = 0.0f;
    Input::push(trigger);
    tap("HandBrake", "Pad");
    InputEvent button;
    button.type = InputEvent::Type::GamepadButtonChange;
    button.button = GamepadButton::RightShoulder;
    button.down = true;
    Input::push(button);
    frames(1);
    EXPECT_EQ(cell("HandBrake", "Pad"), "RIGHT SHOULDER");

    page_->object().find("ResetButton")->getComponent<Button>()->click();
    frames(1);
    EXPECT_EQ(cell("HandBrake", "Pad"), "SOUTH");
    // The reset writes the default's name into the store and does not just delete the entry.
    EXPECT_EQ(Prefs::getString("PadHandBrake"), "South");
    expectSaved("RESET");
}

}  // namespace
}  // namespace cs::test
