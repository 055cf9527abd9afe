#include "vehicle/WheelTransform.h"

#include <algorithm>
#include <cmath>

#include "core/foundation/Mathf.h"
#include "core/physics/WheelCollider.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneObject.h"
#include "vehicle/DriftController.h"

namespace cs {

void WheelTransform::describe(Fields<WheelTransform>& f) {
    f.add("RL", &WheelTransform::RL);
    f.add("FL", &WheelTransform::FL);
    f.add("RR", &WheelTransform::RR);
    f.add("FR", &WheelTransform::FR);
}

void WheelTransform::OnPhysicsStep() {
    // Only the wheel models lean: nothing to do where nobody sees them (a headless run).
    if (!scene().presented()) return;
    ToeValue = 0;
    const float psi = transform().eulerAngles().y;
    const float cf = _camberValue.x, cr = _camberValue.y;
    // A tilt about world x by c·sin ψ and about world z by c·cos ψ is a tilt about the car's length.
    const float c = std::cos((psi - 90.0f) * kDeg2Rad), s = std::sin((90.0f - psi) * kDeg2Rad);
    variablex = -cf * c;
    variablez = cf * s;
    variablex2 = -cr * c;
    variablez2 = cr * s;

    // The tilt goes on top of the wheel's collider pose (heading with steer, roll) in world space,
    // so the wheel keeps turning and steering while it leans. A wheel without a collider (a car on
    // display) leans from its authored rest pose.
    const DriftController* car = getComponent<DriftController>();
    const struct { const Ref<SceneObject>& wheel; bool front, left; } wheels[] = {
        {RR, false, false}, {FR, true, false}, {RL, false, true}, {FL, true, true}};
    for (const auto& w : wheels) {
        SceneObject* wheel = w.wheel.get();
        if (!wheel) continue;
        Quat pose;
        bool posed = false;
        if (car)
            for (size_t i = 0; i < car->m_WheelMeshes.size() && i < car->m_WheelColliders.size(); ++i)
                if (car->m_WheelMeshes[i].get() == wheel && car->m_WheelColliders[i]) {
                    Vec3 position;
                    car->m_WheelColliders[i]->GetWorldPose(position, pose);
                    posed = true;
                }
        if (!posed) pose = restRotation(*wheel);
        wheel->transform().setRotation(camberTilt(w.front, w.left) * pose);
    }
}

Quat WheelTransform::restRotation(const SceneObject& wheel) {
    auto it = std::find_if(rest_.begin(), rest_.end(), [&](const auto& r) { return r.first == &wheel; });
    if (it == rest_.end()) it = rest_.insert(rest_.end(), {&wheel, wheel.transform().localRotation()});
    const SceneObject* parent = wheel.parent();
    return parent ? parent->transform().rotation() * it->second : it->second;
}

Quat WheelTransform::camberTilt(bool front, bool left) const {
    const float x = front ? variablex : variablex2;
    const float z = front ? variablez : variablez2;
    // The right wheel leans by (−x, z); the left one is its mirror image across the car's length,
    // which for a wheel that is round about its axle is the half turn about x the left side gets.
    const float sx = left ? x : -x;
    const float sz = left ? -z : z;
    return Quat::angleAxis(sz, Vec3::forward()) * Quat::angleAxis(sx, Vec3::right());
}

}  // namespace cs
