/*
 * Turns a light's pose and a camera position into a distance and an off-axis angle; the shorter
 * overload only looks up the main camera and passes its position on.
 */
#include "effects/FlareGeometry.h"

#include <cmath>

#include "core/foundation/Mathf.h"
#include "core/render/Camera.h"

namespace cs {

FlareView flareView(const Transform& light) {
    Camera* camera = Camera::main();
    if (!camera) return {};
    return flareView(light, camera->transform().position());
}

FlareView flareView(const Transform& light, const Vec3& cameraPosition) {
    const Vec3 at = light.position();
    // With the light at (0, 1, 0) and the camera at (3, 9, 4) this is (3, 0, 4), so 5 m.
    const Vec3 toCamera = Vec3{cameraPosition.x, at.y, cameraPosition.z} - at;
    const Vec3 forward = light.forward();
    FlareView v;
    v.hasCamera = true;
    v.distance = toCamera.magnitude();
    // Near-zero directions (camera on top of the light) read as straight ahead.
    constexpr float kTiny = 1e-5f;
    const float lengths = v.distance * forward.magnitude();
    if (v.distance > kTiny && forward.magnitude() > kTiny) {
        // Rounding can push the cosine just past 1, where acos returns NaN.
        const float c = mathf::clamp(Vec3::dot(forward, toCamera) / lengths, -1.0f, 1.0f);
        v.angle = std::acos(c) * kRad2Deg;
    }
    return v;
}

}  // namespace cs
