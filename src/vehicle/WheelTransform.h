#pragma once
// The camber the garage chose (front and rear axle, degrees), shown on the four wheel objects every
// physics step. The car's drive step has already put each wheel at its collider's pose (steer,
// suspension, roll); this tilts it about the car's length, the left wheels mirrored so both wheels
// of an axle lean the same way. The car record hands the camber over through setCamberValue.

#include <utility>
#include <vector>

#include "core/foundation/Quat.h"
#include "core/foundation/Vec.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class SceneObject;

class WheelTransform : public Component {
public:
    static void describe(Fields<WheelTransform>& f);
    void OnPhysicsStep() override;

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

    /// The world tilt of one wheel this step: about world x and z, mirrored for a left wheel.
    [[nodiscard]] Quat camberTilt(bool front, bool left) const;

private:
    /// The wheel's world rotation at rest: its parent's rotation times its authored local one.
    Quat restRotation(const SceneObject& wheel);
    std::vector<std::pair<const SceneObject*, Quat>> rest_;
};

}  // namespace cs
