#pragma once
// Moves its object at a constant velocity (drifting clouds, passing props).

#include "core/foundation/Vec.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class Movement : public Component {
public:
    static void describe(Fields<Movement>& f);

    void OnFrame() override;

    Vec3 movementVector{};  // m/s, world
};

}  // namespace cs
