#pragma once
// Look around by hand: a mouse or finger drag turns the main camera, smoothed, relative to the
// orientation it had when the look last came to rest. `movement` is true in every frame the
// player is turning it, and the chase camera then orbits at the yaw the look gave it; when the
// drag ends the look settles within a few frames and the chase camera swings back behind the car.
// A drag that began on a control of the interface (a pedal, a steering button) is the control's:
// a thumb shifting on the accelerator does not turn the camera.

#include "core/foundation/Vec.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class PerfectMouseLook : public Component {
public:
    static void describe(Fields<PerfectMouseLook>& f);
    void OnStart() override;
    void OnFrame() override;

    /// One frame of the look with this frame's raw drag (degrees-ish units of "Mouse X"/"Mouse Y").
    void look(Vec2 rawDrag);

    Vec2 clampInDegrees{360, 180};  // total range per axis (x yaw, y pitch); 360 or more: unlimited
    Vec2 sensitivity{2, 2};
    Vec2 smoothing{3, 3};
    Vec2 targetDirection{};           // base orientation: pitch x, yaw y, degrees
    Vec2 targetCharacterDirection{};  // kept for scenes that author it; the look does not use it
    bool movement = false;

    Vec2 _mouseAbsolute{};
    Vec2 _smoothMouse{};

private:
    /// This frame's drag, or nothing when the press began on the interface.
    [[nodiscard]] Vec2 readDrag();
    bool pressOnInterface_ = false;
};

}  // namespace cs
