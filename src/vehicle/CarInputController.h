#pragma once
// The player's hands on one car: keys (W/S/A/D, the arrows, Space for the hand brake) and a game
// pad feed the same touch controls the screen has, so every way of driving meets in one place; it
// also turns the steering-wheel model inside the car and switches the brake lights. Every car
// carries one; only the player's car acts on the shared controls.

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
class Scene;
class SceneObject;

class CarInputController : public Component {
public:
    static void describe(Fields<CarInputController>& f);
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDisable() override;

    void brakeLightsON();
    void brakeLightsOFF();

    /// The game pad's analog steering this frame (left stick x past its dead zone, or the d-pad),
    /// −1..1, to add to the steering target of the tilt and buttons layouts. 0 when no pad steers,
    /// and in the tilt layout while the tilt is emulated: the emulation already follows the stick.
    [[nodiscard]] float getPadSteer() const;

    /// The player's car: the first car of the scene that is not an opponent.
    [[nodiscard]] static DriftController* findPlayerCar(const Scene& scene);

    // Game-pad tuning.
    static constexpr float kStickDeadZone = 0.15f;    // |x| below reads 0; above, rescaled to 0..1
    static constexpr float kTriggerPress = 0.35f;     // a trigger past this presses its pedal
    static constexpr float kTriggerRelease = 0.2f;    // and lets it go again below this
    static constexpr float kWheelDegreesPerTurn = -60.0f;  // in-car wheel model, degrees per unit of InputTurn
    static constexpr float kWheelMaxDegrees = 45.0f;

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

    float padSteer = 0;  // −1..1, this frame's pad steering (raw: see getPadSteer)

private:
    [[nodiscard]] bool isPlayersCar() const;
    void readKeys();
    void readGamepads();
    void releasePad();
    void turnSteeringWheelModel();

    bool padAccel_ = false, padBrake_ = false, padHandBrake_ = false;
};

}  // namespace cs
