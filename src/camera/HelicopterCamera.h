#pragma once
// The chase camera of the gameplay scene: follows the player's car from behind and above, swings
// round to its heading with critically damped smoothing, lags in height, pulls back with speed,
// and leans with the roll (and, in the in-car view, the yaw) the car asks for from the steering.
// `cameraIndex` is the current view: 0 and 1 the outside views, 2 the in-car view. So far there is
// one view, taken from the player's car itself; the car templates' own views come with the rest of
// the camera.

#include "core/foundation/Vec.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class RigidBody;
class SceneObject;

class HelicopterCamera : public Component {
public:
    static void describe(Fields<HelicopterCamera>& f);
    void OnStart() override;
    void OnLateFrame() override;

    /// Follows `car`: its root is the point followed, its rigid body's speed pulls the camera back.
    void follow(SceneObject& car);

    int cameraIndex = 0;
    float wantedRoll = 0;  // degrees about the view axis, written by the player's car
    float wantedYaw = 0;   // degrees, in-car view only
    float roll = 0, yaw = 0;

    // The current view.
    Ref<SceneObject> target;
    Ref<RigidBody> parentRigidbody;
    float distance = 6.5f, height = 2.1f, heightDamping = 3.0f, lookAtHeight = 0.9f;
    float rotationSnapTime = 0.35f, distanceSnapTime = 1.0f, distanceMultiplier = 0.05f;

    // Follow state.
    Vec3 lookAtVector{};
    float usedDistance = 0;
    float currentRotationAngle = 0, currentHeight = 0;
    float yVelocity = 0, zVelocity = 0;
    float startDistance = 10;  // shrinks to 0 after a car is placed
    float startTime = 0;
};

}  // namespace cs
