/*
 * Passes the capsule's radius, end-to-end height and long axis on as a ShapeDesc, unscaled and
 * unchecked, and lists its authored fields.
 */
#include "CapsuleCollider.h"

namespace cs {

void CapsuleCollider::describe(Fields<CapsuleCollider>& f) {
    describeCommon(f);
    f.add("radius", &CapsuleCollider::radius);
    f.add("height", &CapsuleCollider::height);
    f.add("direction", &CapsuleCollider::direction);
}

ShapeDesc CapsuleCollider::shapeDesc() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Capsule;
    d.radius = radius;
    d.height = height;
    d.axis = direction;
    return d;
}

}  // namespace cs
