#pragma once
// A speed hint on the way round a track.

#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

/// Unused by the game; kept so that scenes that carry waypoints still load.
class Waypoint : public Component {
public:
    static void describe(Fields<Waypoint>& f);
    float speedLimit = 0;
    float speedLimitDistance = 0;
};

}  // namespace cs
