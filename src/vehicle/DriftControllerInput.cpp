// The input processing that opens every physics step: the player's car reads the canvas controls
// (tilt, turn buttons or the on-screen wheel, the pedals and the hand brake) and leans the chase
// camera; an opponent reads its AI driver. Keys and the game pad reach the pedals through the car's
// CarInputController, which also steers by hand on top of every layout.

#include <algorithm>
#include <cmath>

#include "ai/AICar.h"
#include "camera/HelicopterCamera.h"
#include "core/foundation/Mathf.h"
#include "core/input/Input.h"
#include "core/scene/Scene.h"
#include "core/scene/Time.h"
#include "settings/ControlSettings.h"
#include "vehicle/Accelerate.h"
#include "vehicle/CarInputController.h"
#include "vehicle/ControlChange.h"
#include "vehicle/Decelerate.h"
#include "vehicle/DriftController.h"
#include "vehicle/HandBrake.h"
#include "vehicle/LeftButton.h"
#include "vehicle/RightButton.h"
#include "vehicle/SteeringWheel.h"

namespace cs {

void DriftController::processInput(float& handbrakeAmount) {
    // A computer driver on the player's car (an autopilot) drives it like an opponent's.
    if (bAICar || aiCar) processAIInput(handbrakeAmount);
    else processPlayerInput(handbrakeAmount);
}

namespace {

float stronger(float a, float b) { return std::fabs(a) >= std::fabs(b) ? a : b; }

}  // namespace

void DriftController::processPlayerInput(float& h) {
    const float dt = Time::deltaTime();
    const int selection = mobilControlChange ? mobilControlChange->currentSelection : -1;
    // Keys, the d-pad and the stick steer in every layout. With the arrows they add up, as two
    // hands on the buttons would; with tilt or the on-screen wheel the stronger steers, so a tilt
    // emulated from the same keys and stick (a desktop without a sensor) does not count twice.
    const float hand = carInputController ? carInputController->stepSteer(dt) : 0.0f;
    float target = 0, rollLimit = 0;
    bool smoothed = false;
    if (selection == 2) {
        const SteeringWheel* wheel = additionalControls.mobilSteeringWheel.get();
        InputTurn = stronger((wheel ? wheel->result : 0.0f) / 200, hand) * InputTurnSensitivity;
    } else if (selection == 1) {
        const float left = additionalControls.mobilLeftButton ? additionalControls.mobilLeftButton->left : 0.0f;
        const float right = additionalControls.mobilRightButton ? additionalControls.mobilRightButton->right : 0.0f;
        target = (left + right + hand) * InputTurnSensitivity;
        rollLimit = 3;
        smoothed = true;
    } else if (selection == 0) {
        // The player's centre, dead zone and curve (by default: nothing inside ±0.03 g, linear).
        const float ax = ControlSettings::shapeTilt(Input::acceleration().x);
        target = InputTurnSensitivity * stronger(ax * 2, hand);
        rollLimit = 20;
        smoothed = true;
    }
    if (smoothed) {
        InputTurn += (target - InputTurn) * mathf::clamp01(60 * dt);
        if (!camera_) camera_ = scene().findObjectOfType<HelicopterCamera>();
        if (HelicopterCamera* camera = camera_.get()) {
            if (camera->cameraIndex == 0 || camera->cameraIndex == 1) {
                camera->wantedRoll = std::clamp(-rollLimit * InputTurn, -rollLimit, rollLimit);
            } else if (camera->cameraIndex == 2) {
                camera->wantedRoll = camera->wantedYaw = std::clamp(-8 * InputTurn, -8.0f, 8.0f);
            }
        }
    }

    horizontalInput = InputTurn;
    Accelerate* accelerator = mobilAccInp.get();
    Decelerate* brake = mobilDccInp.get();
    // Without pedals on the canvas (a test bench) the pedal values are whatever was set directly.
    if (accelerator || brake) verticalInput = (accelerator ? accelerator->acc : 0.0f) + (brake ? brake->dcc : 0.0f);
    if (mobilHandBrake) isBreaking = mobilHandBrake->hb;
    h = isBreaking ? 1.0f : 0.0f;

    if (accelerator && brake && accelerator->pressed && brake->pressed) {
        verticalInput = 0;
        accelerator->acc = 0;
        brake->dcc = 0;
        accelerator->pressed = false;
        h = 1;
    }
}

void DriftController::processAIInput(float& h) {
    InputTurnSensitivity = 1;
    const float dt = Time::deltaTime();
    if (const AICar* driver = aiCar.get()) {
        InputTurn += (driver->left + driver->right - InputTurn) * mathf::clamp01(60 * dt);
        verticalInput = driver->acc + driver->dcc;
        isBreaking = driver->hb;
    }
    horizontalInput = InputTurn;
    h = isBreaking ? 1.0f : 0.0f;
}

}  // namespace cs
