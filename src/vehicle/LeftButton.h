#pragma once
// The steer-left button of the buttons layout. While held, `left` falls by 1 per second without a
// lower limit; released, it is clamped to −1 at once and returns to 0 at 0.5 per second.

#include "core/scene/Component.h"
#include "core/scene/Fields.h"
#include "core/ui/PointerEvents.h"

namespace cs {

class LeftButton : public Component, public PointerDownHandler, public PointerUpHandler {
public:
    static void describe(Fields<LeftButton>& f);
    void OnPhysicsStep() override;
    void OnPointerDown(const PointerEvent&) override { OnStartTurnLeft(); }
    void OnPointerUp(const PointerEvent&) override { OnStopTurnLeft(); }

    void OnStartTurnLeft() { isTurning = true; }
    void OnStopTurnLeft() { isTurning = false; }

    float left = 0;  // 0 at rest, negative while steering left
    bool isTurning = false;
};

}  // namespace cs
