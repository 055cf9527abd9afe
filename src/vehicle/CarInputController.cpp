#include "vehicle/CarInputController.h"

#include <cmath>

#include "core/foundation/Mathf.h"
#include "core/input/Input.h"
#include "core/scene/Scene.h"
#include "garage/CarSetup.h"
#include "settings/ControlSettings.h"
#include "vehicle/Accelerate.h"
#include "vehicle/ControlChange.h"
#include "vehicle/Decelerate.h"
#include "vehicle/DriftController.h"
#include "vehicle/HandBrake.h"
#include "vehicle/LeftButton.h"
#include "vehicle/RightButton.h"

namespace cs {

namespace {

// An action drives a control like a finger on it: down holds, up lets go.
template <class Control>
void followAction(Control* control, std::string_view action) {
    if (!control) return;
    if (Input::getActionDown(action)) control->hold(holder::kLetterKeys);
    if (Input::getActionUp(action)) control->letGo(holder::kLetterKeys);
}

template <class Control>
void letGoIfHeld(Control* control, int source) {
    if (control && control->heldBy(source)) control->letGo(source);
}

// Stick x past the dead zone, rescaled so the edge of the zone reads 0 and full deflection 1.
float stickSteer(float x) {
    const float dead = ControlSettings::stickDeadZone();
    const float magnitude = std::fabs(x);
    if (magnitude <= dead) return 0;
    const float scaled = dead < 1.0f ? (magnitude - dead) / (1.0f - dead) : 0.0f;
    return std::copysign(std::min(scaled, 1.0f), x);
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
    readActions();
    turnSteeringWheelModel();
}

void CarInputController::OnDisable() {
    // Keys and triggers held now would never be seen going up: let go of what this car holds.
    letGoIfHeld(mobilAccInp.get(), holder::kLetterKeys);
    letGoIfHeld(mobilDccInp.get(), holder::kLetterKeys);
    letGoIfHeld(mobilHandBrake.get(), holder::kLetterKeys);
    letGoIfHeld(leftButton.get(), holder::kLetterKeys);
    letGoIfHeld(rightButton.get(), holder::kLetterKeys);
    keySteer_ = 0;
}

void CarInputController::readActions() {
    // Every connected pad drives; a pad unplugged mid-press reads as released, so nothing stays held.
    followAction(mobilAccInp.get(), "Accelerate");
    followAction(mobilDccInp.get(), "Brake");
    followAction(mobilHandBrake.get(), "HandBrake");
}

float CarInputController::stepSteer(float dt) {
    if (!isActiveAndEnabled() || !isPlayersCar()) return keySteer_ = 0;
    const bool left = Input::getAction("Left");
    const bool right = Input::getAction("Right");
    float analog = Input::getAxisAnalog("Horizontal");  // a script's stick, or a pad's
    for (int slot = 0; slot < Input::kMaxGamepads; ++slot) {
        const GamepadState& pad = Input::gamepad(slot);
        if (!pad.connected) continue;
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
