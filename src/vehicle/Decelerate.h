#pragma once
// The brake / reverse pedal of the gameplay canvas. Shared by every car, read only by the player's.
// Held by fingers, keys and the game pad as the accelerator is (see Accelerate.h).

#include "core/scene/Component.h"
#include "core/scene/Fields.h"
#include "core/ui/PointerEvents.h"
#include "vehicle/ControlHolders.h"

namespace cs {

class CarInputController;
class DriftController;

class Decelerate : public Component, public PointerDownHandler, public PointerUpHandler {
public:
    static void describe(Fields<Decelerate>& f);
    void OnStart() override;
    void OnFrame() override;
    void OnPointerDown(const PointerEvent& e) override { hold(e.pointerId); }
    void OnPointerUp(const PointerEvent& e) override { letGo(e.pointerId); }

    /// Pressed: full brake (reverse once stopped), brake lights on. Nothing for an opponent.
    void OnStartDeceleration();
    void OnStopDeceleration();

    void hold(int source);
    void letGo(int source);
    [[nodiscard]] bool heldBy(int source) const { return holders_.holds(source); }
    /// Pressed, or still held by somebody: the car clears `pressed` while both pedals are down
    /// (it brakes by hand then), though the finger or key is still on the pedal.
    [[nodiscard]] bool held() const { return pressed || !holders_.empty(); }

    float dcc = 0;         // 0 or −1
    bool pressed = false;
    Ref<DriftController> driftController;  // the player's car, found on start
    Ref<CarInputController> carInputController;

private:
    [[nodiscard]] bool linkedToOpponent() const;
    ControlHolders holders_;
};

}  // namespace cs
