#pragma once
// The speed jitter of the chase camera, driven by the player's car: each physics step the main
// camera is nudged off the place the chase camera put it by a random offset that grows with the
// car's speed (z, along the view, twice as much as x and y). A standing car does not shake it, and
// an opponent carrying the same component leaves the camera alone.

#include "core/foundation/Vec.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class DriftController;
class SceneObject;

class CarCameraShake : public Component {
public:
    static void describe(Fields<CarCameraShake>& f);
    void OnStart() override;
    void OnPhysicsStep() override;

    /// The offset for a car at `speedMph` over a step of `dt` s, from three random points in the
    /// unit sphere.
    [[nodiscard]] Vec3 jitter(float speedMph, float dt, const Vec3& r1, const Vec3& r2, const Vec3& r3) const;

    float maxShakeAmount = 0.02f;
    Vec3 defaultPosition{};  // the camera's local position without the jitter
    Ref<DriftController> driftController;

private:
    Ref<SceneObject> camera_;
    Vec3 applied_{};  // the jitter of the last step
    Vec3 written_{};  // where the last step put the camera: if it is still there, it carries applied_
};

}  // namespace cs
