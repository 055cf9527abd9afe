#pragma once
// A swinging barrier arm of a level.

#include "core/physics/PhysicsTypes.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"
#include "core/scene/Ref.h"

namespace cs {

class SceneObject;

/// A barrier arm that swings down and up on its hinge (the parent) while the race runs, and stops
/// for good when hit or when the level ends.
class AutoBarrier : public Component {
public:
    static void describe(Fields<AutoBarrier>& f);
    void OnStart() override;
    void OnFrame() override;
    void OnCollisionEnter(const Collision&) override { stop(); }

    float startTime = 1;  // s since the application started before the arm moves
    float delay = 3;      // s of rest at each end
    float speed = 0.2f;   // swing rate factor: 90 × speed deg/s
    float waitTime = 0;
    int dir = 1;          // 1 swinging down, 2 resting down, 3 swinging up, 4 resting up
    bool stopped = false;
    Ref<SceneObject> pivot;

private:
    void stop();
};

}  // namespace cs
