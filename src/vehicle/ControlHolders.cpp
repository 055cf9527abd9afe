/*
 * Scales a control to 0.92 while it is held and back to 1 otherwise, writing the scale only when
 * it differs.
 */
#include "vehicle/ControlHolders.h"

#include "core/scene/Transform.h"

namespace cs {

void showHeld(Transform& control, bool held) {
    const float s = held ? kHeldScale : 1.0f;
    if (control.localScale().x != s) control.setLocalScale({s, s, 1});
}

}  // namespace cs
