#include "vehicle/CarInputController.h"

#include <cmath>

#include "core/foundation/Mathf.h"
#include "core/input/Input.h"
#include "core/scene/Scene.h"
#include "garage/CarSetup.h"
#include "vehicle/Accelerate.h"
#include "vehicle/ControlChange.h"
#include "vehicle/Decelerate.h"
#include "vehicle/DriftController.h"
#include "vehicle/HandBrake.h"
#include "vehicle/LeftButton.h"
#include "vehicle/RightButton.h"

namespace cs {

namespace {

// A key drives a control like a finger on it: down holds, up lets go.
template <class Control>
void followKey(Control* control, Key key, int source) {
    if (!control) return;
    if (Input::getKeyDown(key)) control->hold(source);
    if (Input::getKeyUp(key)) control->letGo(source);
}

template <class Control>
void letGoIfHeld(Control* control, int source) {
    if (control && control->heldBy(source)) control->letGo(source);
}

// Stick x past the dead zone, rescaled so the edge of the zone reads 0 and full deflection 1.
float stickSteer(float x) {
    const float magnitude = std::fabs(x);
    if (magnitude <= CarInputController::kStickDeadZone) return 0;
    const float scaled = (magnitude - CarInputController::kStickDeadZone) / (1.0f - CarInputController::kStickDeadZone);
    return std::copysign(std::min(scaled, 1.0f), x);
}

// A trigger's pedal with hysteresis, so a trigger resting near one threshold does not chatter.
template <class Control>
void followTrigger(Control* control, float value, bool& held) {
    if (!held && value > CarInputController::kTriggerPress) {
        held = true;
        if (control) control->hold(holder::kGamepad);
    } else if (held && value < CarInputController::kTriggerRelease) {
        held = false;
        if (control) control->letGo(holder::kGamepad);
    }
}

}  // namespace

void CarInputController::describe(Fields<CarInputController>& f) {
    f.add("steeringWheel", &CarInputController::steeringWheel);
    f.add("driver", &CarInputController::driver);
    f.add("driverHands", &CarInputController::driverHands);
}

DriftController* CarInputController::findPlayerCar(const Scene& scene) {
    for (DriftController* car : scene.findObjectsOfType<DriftController>())
        if (!car->isAICar()) return car;
    return nullptr;
}

void CarInputController::OnCreate() {
    driftController = getComponent<DriftController>();
    carSetup = driftController ? driftController->getCarSetup() : nullptr;
    if (!carSetup) carSetup = getComponentInChildren<CarSetup>(true);
}

void CarInputController::OnStart() {
    // Hidden controls count too: the layout hides the steering buttons in the tilt layout.
    const Scene& s = scene();
    mobilAccInp = s.findObjectOfType<Accelerate>(true);
    mobilDccInp = s.findObjectOfType<Decelerate>(true);
    mobilHandBrake = s.findObjectOfType<HandBrake>(true);
    mobilControlChange = s.findObjectOfType<ControlChange>(true);
    leftButton = s.findObjectOfType<LeftButton>(true);
    rightButton = s.findObjectOfType<RightButton>(true);
}

bool CarInputController::isPlayersCar() const { return driftController && !driftController->isAICar(); }

void CarInputController::OnFrame() {
    if (!isPlayersCar()) return;
    readKeys();
    readGamepads();
    turnSteeringWheelModel();
}

void CarInputController::OnDisable() {
    // Keys and triggers held now would never be seen going up: let go of what this car holds.
    for (int source : {holder::kLetterKeys, holder::kArrowKeys, holder::kGamepad}) {
        letGoIfHeld(mobilAccInp.get(), source);
        letGoIfHeld(mobilDccInp.get(), source);
        letGoIfHeld(mobilHandBrake.get(), source);
        letGoIfHeld(leftButton.get(), source);
        letGoIfHeld(rightButton.get(), source);
    }
    padAccel_ = padBrake_ = padHandBrake_ = false;
    keySteer_ = 0;
}

void CarInputController::readKeys() {
    // W and Up are separate holders, so letting go of one while the other is down keeps the pedal.
    followKey(mobilAccInp.get(), Key::W, holder::kLetterKeys);
    followKey(mobilAccInp.get(), Key::Up, holder::kArrowKeys);
    followKey(mobilDccInp.get(), Key::S, holder::kLetterKeys);
    followKey(mobilDccInp.get(), Key::Down, holder::kArrowKeys);
    followKey(mobilHandBrake.get(), Key::Space, holder::kLetterKeys);
}

void CarInputController::readGamepads() {
    // Every connected pad drives; where two disagree the stronger input wins. A pad unplugged
    // mid-press reads as released, so nothing stays held.
    float accel = 0, brake = 0;
    bool handBrake = false;
    for (int slot = 0; slot < Input::kMaxGamepads; ++slot) {
        const GamepadState& pad = Input::gamepad(slot);
        if (!pad.connected) continue;
        accel = std::max(accel, pad.axis(GamepadAxis::RightTrigger));
        brake = std::max(brake, pad.axis(GamepadAxis::LeftTrigger));
        handBrake = handBrake || pad.button(GamepadButton::South);
    }
    followTrigger(mobilAccInp.get(), accel, padAccel_);
    followTrigger(mobilDccInp.get(), brake, padBrake_);
    if (handBrake != padHandBrake_) {
        padHandBrake_ = handBrake;
        if (HandBrake* hb = mobilHandBrake.get()) handBrake ? hb->hold(holder::kGamepad) : hb->letGo(holder::kGamepad);
    }
}

float CarInputController::stepSteer(float dt) {
    if (!isActiveAndEnabled() || !isPlayersCar()) return keySteer_ = 0;
    bool left = Input::getKey(Key::A) || Input::getKey(Key::Left);
    bool right = Input::getKey(Key::D) || Input::getKey(Key::Right);
    float analog = Input::getAxisAnalog("Horizontal");  // a script's stick, or a pad's
    for (int slot = 0; slot < Input::kMaxGamepads; ++slot) {
        const GamepadState& pad = Input::gamepad(slot);
        if (!pad.connected) continue;
        left = left || pad.button(GamepadButton::DpadLeft);
        right = right || pad.button(GamepadButton::DpadRight);
        const float stick = stickSteer(pad.axis(GamepadAxis::LeftX));
        if (std::fabs(stick) > std::fabs(analog)) analog = stick;
    }
    const float target = (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f);
    // Towards the target from the centre or its own side; back through the centre at the return
    // rate first when the other way is pressed, so a counter-steer starts at once.
    if (target != 0 && keySteer_ * target >= 0) keySteer_ = mathf::moveTowards(keySteer_, target, kKeySteerRate * dt);
    else keySteer_ = mathf::moveTowards(keySteer_, 0.0f, kKeyReturnRate * dt);
    return std::fabs(analog) > std::fabs(keySteer_) ? analog : keySteer_;
}

void CarInputController::turnSteeringWheelModel() {
    if (!steeringWheel || !driftController) return;
    Transform& wheel = steeringWheel->transform();
    Vec3 angles = wheel.localEulerAngles();
    angles.z = mathf::clamp(kWheelDegreesPerTurn * driftController->getInputTurn(), -kWheelMaxDegrees, kWheelMaxDegrees);
    wheel.setLocalEulerAngles(angles);
}

void CarInputController::brakeLightsON() {
    if (carSetup) carSetup->brakeLightsON();
}

void CarInputController::brakeLightsOFF() {
    if (carSetup) carSetup->brakeLightsOFF();
}

}  // namespace cs
