#pragma once
// The hand-brake button of the gameplay canvas; acts on the player's car (Game::playerCar).
// Held by fingers, keys and the game pad; it lets go when the last of them does.

#include "core/scene/Component.h"
#include "core/scene/Fields.h"
#include "core/ui/PointerEvents.h"
#include "vehicle/ControlHolders.h"

namespace cs {

class HandBrake : public Component, public PointerDownHandler, public PointerUpHandler {
public:
    static void describe(Fields<HandBrake>& f);
    void OnFrame() override;
    void OnPointerDown(const PointerEvent& e) override { hold(e.pointerId); }
    void OnPointerUp(const PointerEvent& e) override { letGo(e.pointerId); }

    /// Pulled: brake lights on, and the hand-brake sound when the car moves faster than 1 mph.
    void press();
    /// Let go: brake lights off.
    void release();

    /// The first holder pulls the hand brake, the last one to let go releases it.
    void hold(int source);
    void letGo(int source);
    [[nodiscard]] bool heldBy(int source) const { return holders_.holds(source); }

    bool hb = false;

private:
    ControlHolders holders_;
};

}  // namespace cs
