#pragma once
// The chase camera of the gameplay scene. The player's car writes the roll and yaw it should lean
// to from the steering; the camera eases towards them. `cameraIndex` is the current view: 0 and 1
// the outside views, 2 the in-car view.

#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class HelicopterCamera : public Component {
public:
    static void describe(Fields<HelicopterCamera>& f);

    int cameraIndex = 0;
    float wantedRoll = 0;  // degrees about the view axis
    float wantedYaw = 0;   // degrees, in-car view only
};

}  // namespace cs
