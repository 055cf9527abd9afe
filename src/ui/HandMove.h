#pragma once
// The tutorial hand's swipe: slides towards its own left at 2 units/s and jumps back to where it
// started once it is more than 4 units away.

#include "core/foundation/Vec.h"
#include "core/scene/Component.h"

namespace cs {

class HandMove : public Component {
public:
    void OnStart() override;
    void OnFrame() override;

private:
    Vec3 startPosition;  // world position on start
};

}  // namespace cs
