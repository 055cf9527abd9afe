#pragma once
// Developer keys for the gameplay scene, added only when the game runs with --dev: C completes the
// level, F fails it. They stand in for the finish line and the parking checks until those exist.

#include "core/scene/Component.h"

namespace cs {

class DevShortcuts : public Component {
public:
    void OnFrame() override;
};

}  // namespace cs
