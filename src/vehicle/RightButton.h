#pragma once
// The steer-right button of the buttons layout. While held, `right` grows by 1 per second without
// an upper limit; released, it is clamped to 1 at once and returns to 0 at 0.5 per second. Fingers
// and the D and Right keys hold it; it lets go when the last of them does.

#include "core/scene/Component.h"
#include "core/scene/Fields.h"
#include "core/ui/PointerEvents.h"
#include "vehicle/ControlHolders.h"

namespace cs {

class RightButton : public Component, public PointerDownHandler, public PointerUpHandler {
public:
    static void describe(Fields<RightButton>& f);
    void OnPhysicsStep() override;
    void OnFrame() override;
    void OnPointerDown(const PointerEvent& e) override { hold(e.pointerId); }
    void OnPointerUp(const PointerEvent& e) override { letGo(e.pointerId); }

    void OnStartTurnRight() { isTurning = true; }
    void OnStopTurnRight() { isTurning = false; }

    void hold(int source) {
        holders_.add(source);
        OnStartTurnRight();
    }
    [[nodiscard]] bool heldBy(int source) const { return holders_.holds(source); }
    void letGo(int source) {
        if (holders_.remove(source)) OnStopTurnRight();
    }

    float right = 0;  // 0 at rest, positive while steering right
    bool isTurning = false;

private:
    ControlHolders holders_;
};

}  // namespace cs
