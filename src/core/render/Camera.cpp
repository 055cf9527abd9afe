/*
 * Tracks the enabled cameras and turns a camera's pose and lens values into matrices, screen
 * positions and rays. Enabling enters a camera in two lists, one for the whole process and one for
 * its scene, and disabling takes it out of both. Each main() overload applies the same choice to
 * one of these lists. Points go from world to view, clip, viewport and then pixels;
 * screenPointToRay goes the other way without inverting a matrix.
 */
#include "Camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/foundation/Mathf.h"

#include "core/render/RenderRegistry.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Transform.h"

namespace cs {

namespace {
std::vector<Camera*>& enabledCameras() {
    static std::vector<Camera*> list;
    return list;
}

Camera* pickMain(const std::vector<Camera*>& list) {
    for (Camera* c : list)
        if (c->object().compareTag("MainCamera")) return c;
    return list.empty() ? nullptr : list.front();
}
}  // namespace

void Camera::describe(Fields<Camera>& f) {
    f.add("fieldOfView", &Camera::fieldOfView);
    f.add("nearClipPlane", &Camera::nearClipPlane);
    f.add("farClipPlane", &Camera::farClipPlane);
    f.add("backgroundColor", &Camera::backgroundColor);
}

void Camera::OnEnable() {
    auto& all = enabledCameras();
    // The search keeps a repeated enable from listing the camera twice.
    if (std::find(all.begin(), all.end(), this) == all.end()) all.push_back(this);
    RenderRegistry::add(scene().system<RenderRegistry>().cameras, this);
}

void Camera::OnDisable() {
    auto& all = enabledCameras();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    // Keep the scene's list in enabling order, so "the first enabled camera" stays the same one.
    auto& mine = scene().system<RenderRegistry>().cameras;
    mine.erase(std::remove(mine.begin(), mine.end(), this), mine.end());
}

Camera* Camera::main() { return pickMain(enabledCameras()); }

Camera* Camera::main(Scene& scene) {
    RenderRegistry* r = scene.findSystem<RenderRegistry>();
    return r ? pickMain(r->cameras) : nullptr;
}

Mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    return Mat4::view(t.position(), t.rotation());
}

Mat4 Camera::projectionMatrix(float aspect) const {
    // These limits keep the divisors in Mat4::perspective away from zero: near 0.3 with far 0.1,
    // for example, gives far 0.31.
    const float fov = std::clamp(fieldOfView, 1.0f, 179.0f);
    const float near = std::max(nearClipPlane, 0.001f);
    const float far = std::max(farClipPlane, near + 0.01f);
    return Mat4::perspective(fov, aspect > 0 ? aspect : 1.0f, near, far);
}

Vec3 Camera::worldToViewportPoint(const Vec3& world, float aspect) const {
    const Vec3 v = viewMatrix().transformPoint(world);
    float w = 0;
    const Vec3 clip = projectionMatrix(aspect).transformPoint(v, w);
    // w is the view depth here, so a point level with the camera cannot be divided and is reported
    // at the centre.
    if (std::fabs(w) < 1e-6f) return {0.5f, 0.5f, v.z};
    // With a 90 degree view and aspect 1, view point (1, 0, 2) has clip x 1 and w 2, giving x
    // 0.75. Behind the camera w is negative and mirrors x and y, so callers must check z.
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, v.z};
}

Vec3 Camera::worldToScreenPoint(const Vec3& world, const Vec2& screenSize) const {
    const Vec3 p = worldToViewportPoint(world, screenSize.y > 0 ? screenSize.x / screenSize.y : 1.0f);
    return {p.x * screenSize.x, (1.0f - p.y) * screenSize.y, p.z};
}

void Camera::screenPointToRay(const Vec2& screen, const Vec2& screenSize, Vec3& origin, Vec3& direction) const {
    const float w = screenSize.x > 0 ? screenSize.x : 1.0f;
    const float h = screenSize.y > 0 ? screenSize.y : 1.0f;
    const float ndcX = screen.x / w * 2.0f - 1.0f;
    const float ndcY = 1.0f - screen.y / h * 2.0f;
    // Uses the same clamp as projectionMatrix, so that rays and projected points agree.
    const float tanHalf = std::tan(std::clamp(fieldOfView, 1.0f, 179.0f) * 0.5f * kDeg2Rad);
    const Vec3 local{ndcX * tanHalf * (w / h), ndcY * tanHalf, 1.0f};
    origin = transform().position();
    direction = (transform().rotation() * local).normalized();
}

}  // namespace cs
