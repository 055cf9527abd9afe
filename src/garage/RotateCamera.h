#pragma once
// The garage's main camera: one finger dragged across the screen orbits it round the car on
// display (smooth start, coasting stop), dragging up and down raises and lowers it within a band of
// 2 m above its start height, and it always looks just above the car. While the finger drags the
// view narrows a little. The camber window locks it in a fixed pose.

#include "core/foundation/Quat.h"
#include "core/foundation/Vec.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class Camera;
class SceneObject;

class RotateCamera : public Component {
public:
    static void describe(Fields<RotateCamera>& f);
    void OnStart() override;
    void OnFrame() override;

    /// The root of the car to orbit; nothing moves while none is set.
    void setTarget(SceneObject* t);
    /// A locked camera keeps its pose and field of view exactly as the caller set them.
    void lockCamera(bool locked) { bLocked = locked; }
    void setCameraFOV(float fov);
    void setCameraPositionAndRotation(const Vec3& pos, const Quat& rot);
    /// Back to the pose recorded when the camera started.
    void resetCameraPositionAndRotation();
    /// Turns the view so the car sits `fraction` of the screen's width left of its centre (a
    /// window over the right of the screen leaves it in view); eased, 0 to centre it again.
    void setViewShift(float fraction) { shiftGoal = fraction; }

    [[nodiscard]] bool isLocked() const { return bLocked; }
    [[nodiscard]] Vec2 getSpeed() const { return {x, y}; }

    float cameraTouchRotateSpeed = 4;  // orbit speed per pixel of finger movement per frame

    static constexpr float kHeightBand = 2.0f;     // m the camera may rise above its start height
    static constexpr float kRestFov = 50.0f;       // deg with no finger on the screen
    static constexpr float kDragFov = 40.0f;       // deg while dragging
    static constexpr float kLookAboveTarget = 0.5f;  // m above the car's root the camera looks at

private:
    [[nodiscard]] Camera* camera() const;

    Ref<SceneObject> target;
    float x = 0;  // deg per frame about the vertical axis through the target
    float y = 0;  // m per frame; positive lowers the camera
    float height = 0;
    float defaultHeight = 0;
    Vec3 lookAtPosition{};
    float shiftGoal = 0, shift = 0;  // fractions of the screen's width
    bool bLocked = false;
    Vec3 defaultPosition{};
    Quat defaultRotation{};
};

}  // namespace cs
