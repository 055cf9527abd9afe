/*
 * Registers a camera view's settings by name and, on creation, fills in whichever of its two
 * object references were left empty.
 */
#include "camera/CameraTarget.h"

#include "core/physics/RigidBody.h"
#include "core/scene/SceneObject.h"

namespace cs {

void CameraTarget::describe(Fields<CameraTarget>& f) {
    f.add("Target", &CameraTarget::Target);
    f.add("ParentRigidbody", &CameraTarget::ParentRigidbody);
    f.add("Distance", &CameraTarget::Distance);
    f.add("Height", &CameraTarget::Height);
    f.add("HeightDamping", &CameraTarget::HeightDamping);
    f.add("LookAtHeight", &CameraTarget::LookAtHeight);
    f.add("RotationSnapTime", &CameraTarget::RotationSnapTime);
    f.add("DistanceSnapTime", &CameraTarget::DistanceSnapTime);
    f.add("DistanceMultiplier", &CameraTarget::DistanceMultiplier);
    f.add("CameraFOV", &CameraTarget::CameraFOV);
}

void CameraTarget::OnCreate() {
    // An authored reference wins, so the fields must be loaded before this runs.
    if (!Target) Target = &object();
    // The search can come up empty, so ParentRigidbody may still be null afterwards.
    if (!ParentRigidbody) ParentRigidbody = getComponentInParent<RigidBody>();
}

}  // namespace cs
