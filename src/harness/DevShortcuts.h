#pragma once
// Developer keys for the gameplay scene, added only when the game runs with --dev: C completes the
// level, F fails it, L makes the player's car finish the lap it is on, as if it had driven the
// whole route (the lap times, best laps and placement then follow as on the road).

#include "core/scene/Component.h"

namespace cs {

/// Registers the component under its name; the app calls it with the game's own registration (the
/// harness sits above the game, so the game's list cannot name it).
void registerDevShortcuts();

class DevShortcuts : public Component {
public:
    void OnFrame() override;
};

}  // namespace cs
