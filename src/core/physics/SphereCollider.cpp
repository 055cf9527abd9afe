/*
 * Describes a sphere to the shared collider code, passing the radius on without applying the
 * object's scale.
 */
#include "SphereCollider.h"

namespace cs {

void SphereCollider::describe(Fields<SphereCollider>& f) {
    describeCommon(f);
    f.add("radius", &SphereCollider::radius);
}

ShapeDesc SphereCollider::shapeDesc() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Sphere;
    d.radius = radius;
    return d;
}

}  // namespace cs
