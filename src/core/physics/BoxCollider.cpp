/*
 * Passes the box's full extents on as a ShapeDesc and lists its authored fields.
 */
#include "BoxCollider.h"

namespace cs {

void BoxCollider::describe(Fields<BoxCollider>& f) {
    describeCommon(f);
    f.add("size", &BoxCollider::size);
}

ShapeDesc BoxCollider::shapeDesc() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Box;
    d.size = size;
    return d;
}

}  // namespace cs
