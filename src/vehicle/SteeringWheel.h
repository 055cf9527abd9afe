#pragma once
// The on-screen steering wheel: an image that follows the finger around its centre while held and
// springs back upright when let go. `result` is its angle, degrees clockwise, −180..180.

#include "core/foundation/Vec.h"
#include "core/input/Input.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"
#include "core/ui/PointerEvents.h"

namespace cs {

class Image;

class SteeringWheel : public Component, public PointerDownHandler, public PointerUpHandler {
public:
    static void describe(Fields<SteeringWheel>& f);
    void OnCreate() override;
    void OnFrame() override;
    /// The pressing finger is followed from where it went down, so until it moves the wheel does
    /// not turn towards a stale touch (an earlier grip, or the screen's corner before any).
    void OnPointerDown(const PointerEvent& e) override {
        isRotating = true;
        t.fingerId = e.pointerId;
        t.position = t.startPosition = e.position;
    }
    void OnPointerUp(const PointerEvent&) override { isRotating = false; }

    Ref<Image> Wheel;     // its own image; found on the same object when not authored
    Vec2 dir{};           // px from the wheel's centre to the finger
    float dist = 0;       // px
    float angle = 0;      // degrees, 0 straight up, clockwise positive
    float result = 0;     // degrees, clockwise positive, −180..180
    bool isRotating = false;
    Touch t{};            // the touch being followed
};

}  // namespace cs
