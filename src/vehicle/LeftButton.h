#pragma once
// The steer-left button of the buttons layout. While held, `left` falls by 1 per second without a
// lower limit; released, it is clamped to −1 at once and returns to 0 at 0.5 per second. Fingers
// and the A and Left keys hold it; it lets go when the last of them does.

#include "core/scene/Component.h"
#include "core/scene/Fields.h"
#include "core/ui/PointerEvents.h"
#include "vehicle/ControlHolders.h"

namespace cs {

class LeftButton : public Component, public PointerDownHandler, public PointerUpHandler {
public:
    static void describe(Fields<LeftButton>& f);
    void OnPhysicsStep() override;
    void OnFrame() override;
    void OnPointerDown(const PointerEvent& e) override { hold(e.pointerId); }
    void OnPointerUp(const PointerEvent& e) override { letGo(e.pointerId); }

    void OnStartTurnLeft() { isTurning = true; }
    void OnStopTurnLeft() { isTurning = false; }

    void hold(int source) {
        holders_.add(source);
        OnStartTurnLeft();
    }
    [[nodiscard]] bool heldBy(int source) const { return holders_.holds(source); }
    void letGo(int source) {
        if (holders_.remove(source)) OnStopTurnLeft();
    }

    float left = 0;  // 0 at rest, negative while steering left
    bool isTurning = false;

private:
    ControlHolders holders_;
};

}  // namespace cs
