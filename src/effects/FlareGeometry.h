#pragma once
// Where the main camera stands as a car light sees it: the horizontal distance to the camera and
// the angle between the light's forward direction and the direction to the camera, both measured
// at the light's own height (so a camera above or below the light changes neither).

#include "core/scene/Transform.h"

namespace cs {

struct FlareView {
    float distance = 0;  // m, horizontal
    float angle = 0;     // degrees, 0..180; 0 when either direction is about zero
    bool hasCamera = false;
};

/// The view of `light` from the main camera of the running scenes (no camera: hasCamera false).
[[nodiscard]] FlareView flareView(const Transform& light);
/// The same view from a given camera position.
[[nodiscard]] FlareView flareView(const Transform& light, const Vec3& cameraPosition);

}  // namespace cs
