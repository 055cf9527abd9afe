#pragma once
// The player's hands on one car: keys (W/S/A/D, the arrows, Space for the hand brake) and a game
// pad feed the same touch controls the screen has, so every way of driving meets in one place; it
// also turns the steering-wheel model inside the car and switches the brake lights.

#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class Accelerate;
class CarSetup;
class ControlChange;
class Decelerate;
class DriftController;
class HandBrake;
class LeftButton;
class RightButton;
class SceneObject;

class CarInputController : public Component {
public:
    static void describe(Fields<CarInputController>& f);
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;

    void brakeLightsON();
    void brakeLightsOFF();

    /// The game pad's analog steering this frame (left stick x past its dead zone, or the d-pad),
    /// −1..1; 0 when no pad steers. Added to the steering target of tilt and buttons layouts.
    [[nodiscard]] float getPadSteer() const { return padSteer; }

    // Links, found on creation and start.
    Ref<Accelerate> mobilAccInp;
    Ref<Decelerate> mobilDccInp;
    Ref<HandBrake> mobilHandBrake;
    Ref<ControlChange> mobilControlChange;
    Ref<LeftButton> leftButton;
    Ref<RightButton> rightButton;
    Ref<DriftController> driftController;
    Ref<CarSetup> carSetup;

    // Authored on the car template.
    Ref<SceneObject> steeringWheel;  // the steering-wheel model inside the car
    Ref<SceneObject> driver;         // the driver model (outside views)
    Ref<SceneObject> driverHands;    // the driver's hands (in-car view)

    float padSteer = 0;

private:
    bool padAccel_ = false, padBrake_ = false, padHandBrake_ = false;
};

}  // namespace cs
