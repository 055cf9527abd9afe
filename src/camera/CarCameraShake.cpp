#include "camera/CarCameraShake.h"

#include <cmath>

#include "core/foundation/Mathf.h"
#include "core/foundation/Random.h"
#include "core/render/Camera.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"
#include "settings/AccessOptions.h"
#include "vehicle/DriftController.h"

namespace cs {

void CarCameraShake::describe(Fields<CarCameraShake>& f) { f.add("maxShakeAmount", &CarCameraShake::maxShakeAmount); }

void CarCameraShake::OnStart() {
    driftController = getComponent<DriftController>();
    if (Camera* cam = Camera::main(scene())) {
        camera_ = &cam->object();
        defaultPosition = camera_->transform().localPosition();
    }
    applied_ = {};
    written_ = {NAN, NAN, NAN};
}

Vec3 CarCameraShake::jitter(float speedMph, float dt, const Vec3& r1, const Vec3& r2, const Vec3& r3) const {
    const float k = speedMph * maxShakeAmount * mathf::clamp01(dt);
    return {r1.x * 0.5f * k, r2.y * 0.5f * k, r3.z * k};
}

void CarCameraShake::OnPhysicsStep() {
    DriftController* car = driftController.get();
    SceneObject* cam = camera_.get();
    if (!car || !cam || car->isAICar()) return;
    // The chase camera places the camera anew every frame, so the position to shake about is
    // where it stands now without the jitter of the last step; a fixed position captured at the
    // start would pin the camera's height to the grid's.
    Transform& t = cam->transform();
    const Vec3 now = t.localPosition();
    defaultPosition = now == written_ ? now - applied_ : now;
    const Vec3 r1 = Random::insideUnitSphere(), r2 = Random::insideUnitSphere(), r3 = Random::insideUnitSphere();
    // Reduced motion: no jitter at all (the draws still happen, so the random sequence the rest of
    // the game sees does not depend on the setting).
    applied_ = AccessOptions::reducedMotion() ? Vec3{} : jitter(car->getCurrentSpeed(), Time::deltaTime(), r1, r2, r3);
    written_ = defaultPosition + applied_;
    t.setLocalPosition(written_);
}

}  // namespace cs
