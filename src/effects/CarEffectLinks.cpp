/*
 * Climbs from an effect to the topmost parent for its car and picks wheels by index; carWheel
 * takes a null car, so a failed carOf needs no check between.
 */
#include "effects/CarEffectLinks.h"

#include "core/scene/SceneObject.h"
#include "core/scene/Transform.h"
#include "vehicle/DriftController.h"

namespace cs {

DriftController* carOf(const Component& c) {
    Transform* t = &c.transform();
    while (t->parent()) t = t->parent();
    return t->object().getComponent<DriftController>();
}

WheelCollider* carWheel(const DriftController* car, int index) {
    if (!car || index < 0 || static_cast<size_t>(index) >= car->m_WheelColliders.size()) return nullptr;
    return car->m_WheelColliders[static_cast<size_t>(index)].get();
}

}  // namespace cs
