#pragma once
// The chase camera of the gameplay scene: follows the player's car from behind and above, swings
// round to its heading with critically damped smoothing, lags in height, pulls back with speed,
// and leans with the roll (and, in the in-car view, the yaw) the car asks for from the steering.
// The car's CameraTarget components are its views: `cameraIndex` 0 and 1 are outside views that
// show the driver model, 2 the in-car view that shows the driver's hands. While the player drags
// to look around (PerfectMouseLook on the same camera) the drag, not the car, sets the swing.

#include <vector>

#include "core/foundation/Vec.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class CameraTarget;
class PerfectMouseLook;
class RigidBody;
class SceneObject;

class HelicopterCamera : public Component {
public:
    static void describe(Fields<HelicopterCamera>& f);
    void OnCreate() override;
    void OnStart() override;
    void OnLateFrame() override;

    /// The views of the car whose root is `car`: every CameraTarget on it and below, in hierarchy
    /// order, and its driver and driver's hands; then applies the current view.
    void setCameraTargets(SceneObject& car);
    /// Applies view `cameraIndex`: follow values, field of view, driver or hands shown.
    void setCameraParams();
    /// The next view, after the last the first.
    void nextCamera();
    void setStartDistance(float d) { startDistance = d; }

    /// The roll and yaw limits the player's car writes within, degrees (outside views by control
    /// type, the in-car view both ways).
    static constexpr float kInCarLimit = 8.0f;

    // The current view, copied from its CameraTarget.
    Ref<SceneObject> target;
    Ref<RigidBody> parentRigidbody;
    float distance = 20, height = 5, heightDamping = 2, lookAtHeight = 0;
    float rotationSnapTime = 0.3f, distanceSnapTime = 0, distanceMultiplier = 0;

    int cameraIndex = 0;
    std::vector<Ref<CameraTarget>> cameraTargets;

    float wantedRoll = 0;  // degrees about the view axis, written by the player's car
    float wantedYaw = 0;   // degrees, in-car view only
    float roll = 0, yaw = 0;

    // Follow state.
    Vec3 lookAtVector{};
    float usedDistance = 0;
    float wantedRotationAngle = 0, currentRotationAngle = 0;
    float wantedHeight = 0, currentHeight = 0;
    Vec3 wantedPosition{};
    float yVelocity = 0, zVelocity = 0;
    float startDistance = 10;  // a floor on the distance that shrinks to 0 after a car is placed
    float startTime = 0;       // the camera stays put before this

    Ref<SceneObject> driver;       // the player car's driver model (outside views)
    Ref<SceneObject> driverHands;  // and the driver's hands (in-car view)
    Ref<PerfectMouseLook> perfectMouseLook;

private:
    // How the view follows the steering's roll and yaw: the share of the way per second, and with
    // reduced motion how far it goes and how fast (a third of the lean, at half the rate).
    static constexpr float kFollowRate = 5;        // 1/s
    static constexpr float kGentleFollowRate = 2.5f;  // 1/s
    static constexpr float kGentleReach = 1.0f / 3.0f;
    bool initialised_ = false;
};

}  // namespace cs
