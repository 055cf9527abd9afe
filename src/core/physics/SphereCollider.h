#pragma once

#include "core/physics/Collider.h"

namespace cs {

class SphereCollider : public Collider {
public:
    static void describe(Fields<SphereCollider>& f);
    [[nodiscard]] ShapeDesc shapeDesc() const override;

    float radius = 0.5f;  // m, scaled by the largest axis of the object's scale
};

}  // namespace cs
