#pragma once
// The launcher scene's only component: starts the gameplay scene at once, which builds the level
// and car the stored keys name, as after any other launch.

#include "core/scene/Component.h"

namespace cs {

class GameGrowthLauncher : public Component {
public:
    void OnStart() override;
};

}  // namespace cs
