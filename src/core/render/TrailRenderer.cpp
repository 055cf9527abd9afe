/*
 * Keeps the positions an object passed through, oldest first, while the component sits in its
 * scene's trail list between OnEnable and OnDisable. Late each frame it drops expired points, then
 * appends the current position if emission is on and the object has moved far enough.
 */
#include "TrailRenderer.h"

#include <algorithm>

#include "core/render/RenderRegistry.h"
#include "core/render/TextureGenerator.h"
#include "core/scene/Time.h"
#include "core/scene/Transform.h"

namespace cs {

void TrailRenderer::describe(Fields<TrailRenderer>& f) {
    f.add("time", &TrailRenderer::time);
    f.add("startWidth", &TrailRenderer::startWidth);
    f.add("endWidth", &TrailRenderer::endWidth);
    f.add("startColor", &TrailRenderer::startColor);
    f.add("endColor", &TrailRenderer::endColor);
    f.add("minVertexDistance", &TrailRenderer::minVertexDistance);
    f.add("emitting", &TrailRenderer::emitting);
    f.add("faceCamera", &TrailRenderer::faceCamera);
    f.add("material", &TrailRenderer::material);
}

void TrailRenderer::OnCreate() {
    if (!material) material = Material::create(ShaderKind::Particle, "Trail");
}

void TrailRenderer::OnEnable() { RenderRegistry::add(scene().system<RenderRegistry>().trails, this); }
void TrailRenderer::OnDisable() { RenderRegistry::remove(scene().system<RenderRegistry>().trails, this); }

void TrailRenderer::OnLateFrame() { update(Time::time()); }

void TrailRenderer::update(float now) {
    // Runs before the emitting check, so a trail that stopped emitting still ages away. With time
    // 5, a point born at 10 goes once now reaches 15.
    points_.erase(std::remove_if(points_.begin(), points_.end(), [&](const TrailPoint& p) { return now - p.born >= time; }),
                  points_.end());
    if (!emitting) return;
    const Vec3 pos = transform().position();
    // The 1 mm floor keeps an object at rest from adding a point every frame when
    // minVertexDistance is zero.
    const float minD = std::max(0.001f, minVertexDistance);
    if (points_.empty() || Vec3::distance(points_.back().position, pos) >= minD) {
        if (points_.size() >= 4096) points_.erase(points_.begin());  // a bound for a very long trail
        // The colour is stored per point, so changing startColor later affects new points only.
        points_.push_back({pos, transform().up(), now, startColor});
    }
}

}  // namespace cs
