#pragma once
// The steer-right button of the buttons layout. While held, `right` grows by 1 per second without
// an upper limit; released, it is clamped to 1 at once and returns to 0 at 0.5 per second.

#include "core/scene/Component.h"
#include "core/scene/Fields.h"
#include "core/ui/PointerEvents.h"

namespace cs {

class RightButton : public Component, public PointerDownHandler, public PointerUpHandler {
public:
    static void describe(Fields<RightButton>& f);
    void OnPhysicsStep() override;
    void OnPointerDown(const PointerEvent&) override { OnStartTurnRight(); }
    void OnPointerUp(const PointerEvent&) override { OnStopTurnRight(); }

    void OnStartTurnRight() { isTurning = true; }
    void OnStopTurnRight() { isTurning = false; }

    float right = 0;  // 0 at rest, positive while steering right
    bool isTurning = false;
};

}  // namespace cs
