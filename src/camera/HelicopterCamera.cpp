/*
 * Places the camera behind a followed object in each late frame, using values copied from one of
 * the car's views. setCameraTargets collects the views and applies the current one through
 * setCameraParams, as nextCamera does after moving the index. OnLateFrame then smooths heading,
 * height and distance separately, builds the position from them, looks at the target and adds the
 * steering lean last. The first view must be applied before OnStart, which reads the look-at
 * height once.
 */
#include "camera/HelicopterCamera.h"

#include <algorithm>

#include "camera/CameraTarget.h"
#include "camera/PerfectMouseLook.h"
#include "core/foundation/Log.h"
#include "core/foundation/Mathf.h"
#include "core/physics/RigidBody.h"
#include "core/render/Camera.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"
#include "settings/AccessOptions.h"
#include "vehicle/CarInputController.h"

namespace cs {

void HelicopterCamera::describe(Fields<HelicopterCamera>& f) {
    f.add("cameraIndex", &HelicopterCamera::cameraIndex);
    f.add("startDistance", &HelicopterCamera::startDistance);
}

void HelicopterCamera::OnCreate() { initialised_ = false; }

void HelicopterCamera::OnStart() {
    roll = yaw = 0;
    // The level set-up hands over the targets before anything starts, so this is the first
    // view's look-at height; it stays for every view.
    lookAtVector = {0, lookAtHeight, 0};
    perfectMouseLook = getComponent<PerfectMouseLook>();
    if (!perfectMouseLook) Log::error("camera", object().path() + ": the chase camera needs a PerfectMouseLook beside it");
    startTime = Time::time() + 0.01f;
    initialised_ = true;
}

void HelicopterCamera::setCameraTargets(SceneObject& car) {
    cameraTargets.clear();
    for (CameraTarget* t : car.getComponentsInChildren<CameraTarget>(true)) cameraTargets.emplace_back(t);
    // Cleared first, so that a car without a CarInputController does not leave the previous car's
    // driver and hands to be switched by setCameraParams.
    driver = nullptr;
    driverHands = nullptr;
    if (const CarInputController* input = car.getComponent<CarInputController>()) {
        driver = input->driver.get();
        driverHands = input->driverHands.get();
    }
    if (cameraTargets.empty()) {
        Log::error("camera", car.path() + ": the car has no CameraTarget; the camera stays where it is");
        return;
    }
    setCameraParams();
}

void HelicopterCamera::setCameraParams() {
    if (cameraTargets.empty()) return;
    // An index outside the list, such as one kept from a car with more views, falls back to the
    // first view.
    if (cameraIndex < 0 || cameraIndex >= static_cast<int>(cameraTargets.size())) cameraIndex = 0;
    const CameraTarget* v = cameraTargets[static_cast<size_t>(cameraIndex)].get();
    if (!v) return;
    target = v->Target.get();
    parentRigidbody = v->ParentRigidbody.get();
    distance = v->Distance;
    height = v->Height;
    heightDamping = v->HeightDamping;
    lookAtHeight = v->LookAtHeight;
    rotationSnapTime = v->RotationSnapTime;
    distanceSnapTime = v->DistanceSnapTime;
    distanceMultiplier = v->DistanceMultiplier;
    if (Camera* cam = getComponent<Camera>()) cam->fieldOfView = v->CameraFOV;

    // An index above 2 leaves the driver and the hands as the last view set them.
    if (cameraIndex == 0 || cameraIndex == 1) {
        if (driver) driver->setActive(true);
        if (driverHands) driverHands->setActive(false);
    } else if (cameraIndex == 2) {
        if (driver) driver->setActive(false);
        if (driverHands) driverHands->setActive(true);
    }
}

void HelicopterCamera::nextCamera() {
    ++cameraIndex;
    if (cameraIndex >= static_cast<int>(cameraTargets.size())) cameraIndex = 0;
    setCameraParams();
}

void HelicopterCamera::OnLateFrame() {
    SceneObject* followed = target.get();
    if (!followed || Time::time() < startTime) return;
    const float dt = Time::deltaTime();
    const Transform& t = followed->transform();
    Transform& me = transform();

    wantedHeight = t.position().y + height;
    currentHeight = me.position().y;
    wantedRotationAngle = t.eulerAngles().y;
    currentRotationAngle = me.eulerAngles().y;

    // While the player looks around, the look has turned the camera: it orbits at that yaw.
    const bool looking = perfectMouseLook && perfectMouseLook->movement;
    // Skipped while the player looks around, so the yaw just read from the camera is used
    // unchanged.
    if (!looking)
        currentRotationAngle = mathf::smoothDampAngle(currentRotationAngle, wantedRotationAngle, yVelocity, rotationSnapTime, dt);

    // The clamp keeps a long frame from overshooting: with a damping of 2, a frame of 0.1 s closes
    // a fifth of the gap and one of 0.5 s or more closes all of it.
    currentHeight += (wantedHeight - currentHeight) * mathf::clamp01(heightDamping * dt);
    wantedPosition = {t.position().x, currentHeight, t.position().z};

    const float speed = parentRigidbody ? parentRigidbody->velocity().magnitude() : 0.0f;
    // With distance 8, multiplier 0.05 and a speed of 20 m/s, the distance aimed at is 8 + 20 *
    // 0.05 = 9 m.
    usedDistance = mathf::smoothDampAngle(usedDistance, distance + speed * distanceMultiplier, zVelocity, distanceSnapTime, dt);
    usedDistance = std::max(usedDistance, startDistance);
    // The floor sinks by 5 m a second, so a start distance of 10 is gone after 2 s.
    if (startDistance > 0) startDistance = std::max(0.0f, startDistance - 5 * dt);

    // Reduced motion: the steering tilts and turns the view a third as far, and half as fast.
    const bool gentle = AccessOptions::reducedMotion();
    const float follow = mathf::clamp01((gentle ? kGentleFollowRate : kFollowRate) * dt);
    const float reach = gentle ? kGentleReach : 1.0f;
    roll += (wantedRoll * reach - roll) * follow;
    // Outside the in-car view the yaw drops to 0 at once, so no sideways turn is carried into
    // another view.
    yaw = cameraIndex == 2 ? yaw + (wantedYaw * reach - yaw) * follow : 0.0f;

    // The offset is turned about the vertical axis only, so the smoothed height stays as it is.
    wantedPosition += Quat::angleAxis(currentRotationAngle, Vec3::up()) * Vec3{0, 0, -usedDistance};
    me.setPosition(wantedPosition);
    me.lookAt(t.position() + lookAtVector);
    const Vec3 e = me.eulerAngles();
    // Added after lookAt, which sets the rotation anew and would wipe out a lean applied earlier.
    me.setEulerAngles({e.x, e.y + yaw, roll});
}

}  // namespace cs
