/*
 * Turns the camera by a smoothed pointer drag, measured from a base orientation that is taken
 * again whenever the drag has died away. Each frame readDrag yields the raw movement, or zero if
 * the press belongs to the interface, and look filters it, adds it to a running total and rebuilds
 * the rotation from the base plus that total. At rest it leaves the transform alone and clears
 * `movement`, which HelicopterCamera reads to decide who sets the heading.
 */
#include "camera/PerfectMouseLook.h"

#include "core/foundation/Mathf.h"
#include "core/input/Input.h"
#include "core/scene/Scene.h"
#include "core/scene/Transform.h"
#include "core/ui/UiSystem.h"

namespace cs {

void PerfectMouseLook::describe(Fields<PerfectMouseLook>& f) {
    f.add("clampInDegrees", &PerfectMouseLook::clampInDegrees);
    f.add("sensitivity", &PerfectMouseLook::sensitivity);
    f.add("smoothing", &PerfectMouseLook::smoothing);
    f.add("targetCharacterDirection", &PerfectMouseLook::targetCharacterDirection);
}

void PerfectMouseLook::OnStart() {
    const Vec3 e = transform().localEulerAngles();
    targetDirection = {e.x, e.y};
}

void PerfectMouseLook::OnFrame() { look(readDrag()); }

Vec2 PerfectMouseLook::readDrag() {
    // The pointer axes follow the first touch (or the mouse while a button is held). Where that
    // press began decides whose it is, for as long as it lasts.
    const UiSystem* ui = scene().findSystem<UiSystem>();
    if (Input::touchCount() > 0) {
        const Touch& first = Input::getTouch(0);
        // Decided in the Began phase alone, so a finger that slides off a pedal still does not
        // turn the camera, and a drag begun on the open view goes on turning it across a control.
        if (first.phase == TouchPhase::Began) pressOnInterface_ = ui && ui->isPointerOverUi(first.startPosition);
    } else if (Input::getMouseButtonDown(0)) {
        pressOnInterface_ = ui && ui->isPointerOverUi(Input::pointerPosition());
    }
    // Zero is still fed to look, so a turn already under way fades out through the smoothing.
    if (pressOnInterface_) return {};
    return {Input::getAxisRaw("Mouse X"), Input::getAxisRaw("Mouse Y")};
}

void PerfectMouseLook::look(Vec2 raw) {
    Transform& t = transform();
    const Quat base = Quat::euler(targetDirection.x, targetDirection.y, 0);

    const Vec2 d{raw.x * sensitivity.x * smoothing.x, raw.y * sensitivity.y * smoothing.y};
    // Smoothing spreads a drag over frames without losing any of it. With sensitivity 2 and
    // smoothing 3, a raw 1 becomes 6; a third of the gap is taken each frame, giving 2, 1.33, 0.89
    // and so on, which add up to 6 degrees.
    _smoothMouse.x += (d.x - _smoothMouse.x) * mathf::clamp01(1.0f / smoothing.x);
    _smoothMouse.y += (d.y - _smoothMouse.y) * mathf::clamp01(1.0f / smoothing.y);
    _mouseAbsolute += _smoothMouse;

    if (_smoothMouse.x * _smoothMouse.x + _smoothMouse.y * _smoothMouse.y < 1e-10f) {
        // At rest: the next drag turns from wherever the chase camera has the camera now.
        const Vec3 e = t.localEulerAngles();
        targetDirection = {e.x, e.y};
        _mouseAbsolute = {};
        movement = false;
        return;
    }
    movement = true;
    // Clamping the stored total, not just the result, means a drag past the limit is not saved up:
    // turning back responds at once. A range of 180 allows 90 degrees either way.
    if (clampInDegrees.x < 360) _mouseAbsolute.x = mathf::clamp(_mouseAbsolute.x, -clampInDegrees.x * 0.5f, clampInDegrees.x * 0.5f);
    if (clampInDegrees.y < 360) _mouseAbsolute.y = mathf::clamp(_mouseAbsolute.y, -clampInDegrees.y * 0.5f, clampInDegrees.y * 0.5f);

    // Pitch goes first, about the base's own right axis. The yaw line then reads the transform
    // just written to express world up in local space, so these two lines cannot be swapped.
    t.setLocalRotation(Quat::angleAxis(-_mouseAbsolute.y, base * Vec3::right()) * base);
    t.setLocalRotation(t.localRotation() * Quat::angleAxis(_mouseAbsolute.x, t.inverseTransformDirection(Vec3::up())));
}

}  // namespace cs
