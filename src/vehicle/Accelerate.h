#pragma once
// The accelerator pedal of the gameplay canvas. Shared by every car, read only by the player's.
// Fingers, keys and the game pad hold it through hold/letGo, so one source letting go does not
// lift the pedal while another still presses it.

#include "core/scene/Component.h"
#include "core/scene/Fields.h"
#include "core/ui/PointerEvents.h"
#include "vehicle/ControlHolders.h"

namespace cs {

class CarInputController;
class DriftController;

class Accelerate : public Component, public PointerDownHandler, public PointerUpHandler {
public:
    static void describe(Fields<Accelerate>& f);
    void OnStart() override;
    void OnFrame() override;
    void OnPointerDown(const PointerEvent& e) override { hold(e.pointerId); }
    void OnPointerUp(const PointerEvent& e) override { letGo(e.pointerId); }

    /// Pressed: full throttle, brake lights off. Does nothing when the linked car is an opponent.
    void OnStartAcceleration();
    void OnStopAcceleration();

    /// A source (a pointer id or a holder:: id) presses the pedal; every new press counts as
    /// pressing it anew.
    void hold(int source);
    /// The source lets go; the pedal lifts once nobody holds it.
    void letGo(int source);
    [[nodiscard]] bool heldBy(int source) const { return holders_.holds(source); }
    /// Pressed, or still held by somebody: the car clears `pressed` while both pedals are down
    /// (it brakes by hand then), though the finger or key is still on the pedal.
    [[nodiscard]] bool held() const { return pressed || !holders_.empty(); }

    float acc = 0;         // 0 or 1
    bool pressed = false;
    Ref<DriftController> driftController;  // the player's car, found on start
    Ref<CarInputController> carInputController;

private:
    [[nodiscard]] bool linkedToOpponent() const;
    ControlHolders holders_;
};

}  // namespace cs
