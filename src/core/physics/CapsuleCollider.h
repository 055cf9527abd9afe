#pragma once

#include "core/physics/Collider.h"

namespace cs {

class CapsuleCollider : public Collider {
public:
    static void describe(Fields<CapsuleCollider>& f);
    [[nodiscard]] ShapeDesc shapeDesc() const override;

    float radius = 0.5f;  // m
    float height = 2.0f;  // m, end to end including both caps (at least 2 × radius)
    int direction = 1;    // the long axis: 0 = X, 1 = Y, 2 = Z
};

}  // namespace cs
