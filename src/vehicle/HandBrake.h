#pragma once
// The hand-brake button of the gameplay canvas; acts on the player's car (Game::playerCar).

#include "core/scene/Component.h"
#include "core/scene/Fields.h"
#include "core/ui/PointerEvents.h"

namespace cs {

class HandBrake : public Component, public PointerDownHandler, public PointerUpHandler {
public:
    static void describe(Fields<HandBrake>& f);
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;

    /// Held: brake lights on, and the hand-brake sound when the car moves faster than 1 mph.
    void press();
    void release();

    bool hb = false;
};

}  // namespace cs
