#include "garage/RotateCamera.h"

#include <algorithm>
#include <cmath>

#include "core/foundation/Mathf.h"
#include "core/input/Input.h"
#include "core/render/Camera.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"
#include "core/scene/Transform.h"
#include "garage/MainMenuController.h"

namespace cs {

void RotateCamera::describe(Fields<RotateCamera>& f) {
    f.add("cameraTouchRotateSpeed", &RotateCamera::cameraTouchRotateSpeed);
}

Camera* RotateCamera::camera() const {
    if (Camera* own = getComponent<Camera>()) return own;
    return Camera::main(scene());
}

void RotateCamera::OnStart() {
    defaultPosition = transform().position();
    defaultRotation = transform().rotation();
    // height stays 0 here; the clamp in OnFrame lifts it into the band, so a start height of 1.5
    // gives 1.5 on the first moving frame.
    defaultHeight = defaultPosition.y;
}

void RotateCamera::setTarget(SceneObject* t) { target = t; }

void RotateCamera::setCameraFOV(float fov) {
    if (Camera* c = camera()) c->fieldOfView = fov;
}

void RotateCamera::setCameraPositionAndRotation(const Vec3& pos, const Quat& rot) {
    transform().setPositionAndRotation(pos, rot);
}

void RotateCamera::resetCameraPositionAndRotation() {
    transform().setPositionAndRotation(defaultPosition, defaultRotation);
}

void RotateCamera::OnFrame() {
    SceneObject* t = target.get();
    if (!t || bLocked) return;
    const float dt = Time::deltaTime();
    Camera* cam = camera();
    const bool overUi = MainMenuController::ins && MainMenuController::ins->IsPointerOverUIObject();

    bool easeFov = true;
    float fovGoal = kRestFov;
    if (Input::touchCount() != 1 || overUi) {
        x += (0 - x) * mathf::clamp01(3 * dt);
        y += (0 - y) * mathf::clamp01(3 * dt);
    } else {
        const Touch& touch = Input::getTouch(0);
        if (touch.phase != TouchPhase::Moved) {
            // A finger that has just come down, rests or lifts keeps the speeds and the view as they are.
            easeFov = false;
        } else {
            const float dx = std::clamp(touch.deltaPosition.x, -2.0f, 2.0f);
            // Window pixels grow downwards; the orbit's vertical speed is taken with y up.
            const float dy = std::clamp(-touch.deltaPosition.y, -2.0f, 2.0f);
            x += (cameraTouchRotateSpeed * dx - x) * mathf::clamp01(3 * dt);
            // The height follows the finger far more slowly than the orbit.
            y += (cameraTouchRotateSpeed * dy - y) * mathf::clamp01(0.1f * dt);
            if (cam) cam->fieldOfView = std::clamp(cam->fieldOfView, kDragFov, kRestFov);
            fovGoal = kDragFov;
        }
    }
    if (easeFov && cam) cam->fieldOfView += (fovGoal - cam->fieldOfView) * mathf::clamp01(dt);

    Transform& self = transform();
    const Vec3 pivot = t->transform().position();
    self.rotateAround(pivot, Vec3::up(), x);
    height = std::clamp(height - y, defaultHeight, defaultHeight + kHeightBand);
    Vec3 p = self.position();
    p.y = height;
    self.setPosition(p);
    lookAtPosition = pivot + Vec3{0, kLookAboveTarget, 0};
    self.lookAt(lookAtPosition);
    shift += (shiftGoal - shift) * mathf::clamp01(6 * dt);
    if (std::fabs(shift) > 1e-4f && cam) {
        // The car appears `shift` of the width left of centre when the view turns right by the
        // angle whose tangent is that share of the half-width's tangent.
        const Vec2 screen = Input::screenSize();
        const float aspect = screen.y > 0 ? screen.x / screen.y : 16.0f / 9.0f;
        const float halfWidth = std::tan(cam->fieldOfView * 0.5f * kDeg2Rad) * aspect;
        const float yaw = std::atan(2.0f * shift * halfWidth) * kRad2Deg;
        self.setRotation(Quat::angleAxis(yaw, Vec3::up()) * self.rotation());
    }
}

}  // namespace cs
