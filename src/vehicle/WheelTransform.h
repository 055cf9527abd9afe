#pragma once
// The car's wheel-pose component: holds the camber the garage chose (front and rear axle, degrees)
// and the four wheel objects it tilts. The per-step tilt itself belongs with the drive train's
// wheel pose; the car record hands the camber over through setCamberValue.

#include "core/foundation/Vec.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class SceneObject;

class WheelTransform : public Component {
public:
    static void describe(Fields<WheelTransform>& f);

    /// x = front axle, y = rear axle, degrees.
    void setCamberValue(float x, float y) { _camberValue = {x, y}; }
    [[nodiscard]] Vec2 getCamberValue() const { return _camberValue; }

    Ref<SceneObject> RL;
    Ref<SceneObject> FL;
    Ref<SceneObject> RR;
    Ref<SceneObject> FR;

    Vec2 _camberValue{};     // degrees: x front, y rear
    float ToeValue = 0;      // degrees, positive toe out; reset to 0 every step
    float variablex = 0;     // front camber split into world x and z tilt, degrees
    float variablez = 0;
    float variablex2 = 0;    // rear camber likewise
    float variablez2 = 0;
};

}  // namespace cs
