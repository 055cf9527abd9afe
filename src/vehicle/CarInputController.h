#pragma once
// The player's hands on one car: the input's actions "Accelerate", "Brake" and "HandBrake" (W/S or
// the arrows, Space, a pad's triggers and south button unless the player remapped them) feed the
// same pedal controls the screen has; "Left" and "Right" (A/D, the arrows, the d-pad) and the stick
// steer with a response of their own (stepSteer), on top of every layout. It also turns the
// steering-wheel model inside the car and switches the brake lights.
// Every car carries one; only the player's car acts on the shared controls.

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

    /// One physics step of the steering by hand: the "Left" and "Right" actions move in
    /// to full lock in 1/kKeySteerRate s and home in 1/kKeyReturnRate s; an analog stick or the
    /// "Horizontal" axis's analog value (a script's stick) counts as it stands; the stronger wins.
    /// −1..1, 0 while this controller is disabled or the car is an opponent.
    float stepSteer(float dt);

    /// The player's car: the first car of the scene that is not an opponent.
    [[nodiscard]] static DriftController* findPlayerCar(const Scene& scene);

    // Keys and the d-pad: a flick of the hand brake wants the wheel at lock and back within a
    // fifth of a second. The touch arrows keep their own slower build-up (LeftButton, RightButton).
    static constexpr float kKeySteerRate = 5.0f;      // per s: full lock in 0.2 s
    static constexpr float kKeyReturnRate = 8.0f;     // per s: home from full lock in 0.125 s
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

private:
    [[nodiscard]] bool isPlayersCar() const;
    void readActions();
    void turnSteeringWheelModel();

    float keySteer_ = 0;  // −1..1, the keys' and d-pad's wheel
};

}  // namespace cs
