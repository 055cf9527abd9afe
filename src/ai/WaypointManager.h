#pragma once
// The scene's list of waypoints.

#include <vector>

#include "ai/Waypoint.h"
#include "core/scene/Component.h"
#include "core/scene/Ref.h"

namespace cs {

/// Unused by the game; kept so that scenes that carry it still load.
class WaypointManager : public Component {
public:
    static inline WaypointManager* ins = nullptr;
    void OnCreate() override { ins = this; }
    void OnStart() override;
    void OnDestroy() override {
        if (ins == this) ins = nullptr;
    }
    std::vector<Ref<Waypoint>> waypoints;
};

}  // namespace cs
