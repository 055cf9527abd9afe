#pragma once
// A camera: where the scene is seen from. The main camera is the enabled camera on an object tagged
// "MainCamera" (else the first enabled camera); the renderer draws what it sees.

#include "core/foundation/Vec.h"
#include "core/render/Mat4.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class Camera : public Component {
public:
    static void describe(Fields<Camera>& f);

    void OnEnable() override;
    void OnDisable() override;

    /// The main camera of the running scenes, or nullptr.
    [[nodiscard]] static Camera* main();
    /// The main camera of one scene, or nullptr.
    [[nodiscard]] static Camera* main(Scene& scene);

    [[nodiscard]] Mat4 viewMatrix() const;
    [[nodiscard]] Mat4 projectionMatrix(float aspect) const;
    /// A world point in the viewport: x and y 0..1 from the bottom left, z the distance in front of
    /// the camera in metres (negative behind it).
    [[nodiscard]] Vec3 worldToViewportPoint(const Vec3& world, float aspect) const;
    /// A world point in window pixels with the origin at the top left (as the 2D overlay uses);
    /// z as above.
    [[nodiscard]] Vec3 worldToScreenPoint(const Vec3& world, const Vec2& screenSize) const;
    /// The ray from the camera through a window pixel (origin at the top left): it starts at the
    /// camera's position and `direction` comes back as a unit vector.
    void screenPointToRay(const Vec2& screen, const Vec2& screenSize, Vec3& origin, Vec3& direction) const;

    float fieldOfView = 60.0f;     // vertical, degrees
    float nearClipPlane = 0.3f;    // m
    float farClipPlane = 1000.0f;  // m
    Color backgroundColor{0.45f, 0.6f, 0.8f, 1};  // behind everything when the scene has no sky
};

}  // namespace cs
