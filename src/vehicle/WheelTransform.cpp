#include "vehicle/WheelTransform.h"

#include "core/scene/SceneObject.h"

namespace cs {

void WheelTransform::describe(Fields<WheelTransform>& f) {
    f.add("RL", &WheelTransform::RL);
    f.add("FL", &WheelTransform::FL);
    f.add("RR", &WheelTransform::RR);
    f.add("FR", &WheelTransform::FR);
}

}  // namespace cs
