#pragma once

#include "core/physics/Collider.h"

namespace cs {

class BoxCollider : public Collider {
public:
    static void describe(Fields<BoxCollider>& f);
    [[nodiscard]] ShapeDesc shapeDesc() const override;

    Vec3 size{1, 1, 1};  // full extents in local space, m
};

}  // namespace cs
