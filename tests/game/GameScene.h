#pragma once
// Fixture for game tests: the shared engine fixture with every game component type registered, an
// in-memory preference store, sound on the silent device, and input and the ad network pumped
// every frame.

#include <memory>

#include "core/prefs/PreferenceStore.h"
#include "support/EngineFixture.h"

namespace cs::test {

class GameScene : public EngineFixture {
protected:
    GameScene();
    ~GameScene() override;

    std::unique_ptr<PreferenceStore> store;
};

}  // namespace cs::test
