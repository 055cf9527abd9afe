#pragma once
// Spins its object about its own z axis, while the level has not ended.

#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class Rotate : public Component {
public:
    static void describe(Fields<Rotate>& f);

    void OnFrame() override;

    float speed = 1;    // × 60 deg/s
    int direction = 0;  // +1 or −1; 0 stands still
};

}  // namespace cs
