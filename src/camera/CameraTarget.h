#pragma once
// One view of the chase camera, carried by a car: the point followed and looked at, how far behind
// and above the camera rides, how quickly it swings and pulls back, and its field of view. A car
// has one per view in hierarchy order: 0 and 1 outside, 2 inside at the driver's eyes.

#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class RigidBody;
class SceneObject;

class CameraTarget : public Component {
public:
    static void describe(Fields<CameraTarget>& f);
    void OnCreate() override;

    Ref<SceneObject> Target;            // followed and looked at; this object unless authored
    Ref<RigidBody> ParentRigidbody;     // its speed pulls the camera back; the nearest body up the tree
    float Distance = 8;                 // m behind the target at rest
    float Height = 1.8f;                // m above the target
    float HeightDamping = 1;            // 1/s
    float LookAtHeight = 0.8f;          // m above the target
    float RotationSnapTime = 2;         // s
    float DistanceSnapTime = 1;         // s
    float DistanceMultiplier = 0.05f;   // extra m per m/s
    float CameraFOV = 30;               // vertical, degrees
};

}  // namespace cs
