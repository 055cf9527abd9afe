#include "camera/HelicopterCamera.h"

#include "core/foundation/Mathf.h"
#include "core/physics/RigidBody.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"
#include "level/Game.h"
#include "vehicle/DriftController.h"

namespace cs {

void HelicopterCamera::describe(Fields<HelicopterCamera>& f) {
    f.add("cameraIndex", &HelicopterCamera::cameraIndex);
    f.add("distance", &HelicopterCamera::distance);
    f.add("height", &HelicopterCamera::height);
    f.add("heightDamping", &HelicopterCamera::heightDamping);
    f.add("lookAtHeight", &HelicopterCamera::lookAtHeight);
    f.add("rotationSnapTime", &HelicopterCamera::rotationSnapTime);
    f.add("distanceSnapTime", &HelicopterCamera::distanceSnapTime);
    f.add("distanceMultiplier", &HelicopterCamera::distanceMultiplier);
    f.add("startDistance", &HelicopterCamera::startDistance);
}

void HelicopterCamera::OnStart() {
    roll = yaw = 0;
    lookAtVector = {0, lookAtHeight, 0};
    startTime = Time::time() + 0.01f;
}

void HelicopterCamera::follow(SceneObject& car) {
    target = &car;
    parentRigidbody = car.getComponent<RigidBody>();
}

void HelicopterCamera::OnLateFrame() {
    if (!target && Game::ins && Game::ins->playerCar) follow(Game::ins->playerCar->object());
    SceneObject* followed = target.get();
    if (!followed || Time::time() < startTime) return;
    const float dt = Time::deltaTime();
    const Transform& t = followed->transform();
    Transform& me = transform();

    const float wantedHeight = t.position().y + height;
    currentHeight = me.position().y;
    currentRotationAngle = mathf::smoothDampAngle(me.eulerAngles().y, t.eulerAngles().y, yVelocity, rotationSnapTime, dt);
    currentHeight += (wantedHeight - currentHeight) * mathf::clamp01(heightDamping * dt);
    Vec3 wantedPosition{t.position().x, currentHeight, t.position().z};

    const float speed = parentRigidbody ? parentRigidbody->velocity().magnitude() : 0.0f;
    usedDistance = mathf::smoothDampAngle(usedDistance, distance + speed * distanceMultiplier, zVelocity, distanceSnapTime, dt);
    usedDistance = std::max(usedDistance, startDistance);
    if (startDistance > 0) startDistance = std::max(0.0f, startDistance - 5 * dt);

    roll += (wantedRoll - roll) * mathf::clamp01(5 * dt);
    yaw = cameraIndex == 2 ? yaw + (wantedYaw - yaw) * mathf::clamp01(5 * dt) : 0.0f;

    wantedPosition += Quat::angleAxis(currentRotationAngle, Vec3::up()) * Vec3{0, 0, -usedDistance};
    me.setPosition(wantedPosition);
    me.lookAt(t.position() + lookAtVector);
    const Vec3 e = me.eulerAngles();
    me.setEulerAngles({e.x, e.y + yaw, roll});
}

}  // namespace cs
