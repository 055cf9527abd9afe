#pragma once
// The accelerator pedal of the gameplay canvas. Shared by every car, read only by the player's.

#include "core/scene/Component.h"
#include "core/scene/Fields.h"
#include "core/ui/PointerEvents.h"

namespace cs {

class CarInputController;
class DriftController;

class Accelerate : public Component, public PointerDownHandler, public PointerUpHandler {
public:
    static void describe(Fields<Accelerate>& f);
    void OnStart() override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;

    /// Pressed: full throttle, brake lights off. Does nothing when the linked car is an opponent.
    void OnStartAcceleration();
    void OnStopAcceleration();

    float acc = 0;         // 0 or 1
    bool pressed = false;
    Ref<DriftController> driftController;  // the player's car, found on start
    Ref<CarInputController> carInputController;
};

}  // namespace cs
