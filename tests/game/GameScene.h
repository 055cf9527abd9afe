#pragma once
// Fixture for game tests: the shared engine fixture with every game component type registered, an
// in-memory preference store, sound on the silent device, and input and the ad network pumped
// every frame.

#include <memory>
#include <string>

#include "core/prefs/PreferenceStore.h"
#include "support/EngineFixture.h"

namespace cs::test {

class GameScene : public EngineFixture {
protected:
    GameScene();
    ~GameScene() override;
    /// Every test ends with nothing pending in the store it left installed.
    void TearDown() override;

    /// Fails the test while the installed store holds writes no save has committed: values the
    /// game wrote but would lose if the system ended the app now. `after` names the operation.
    void expectSaved(const std::string& after);
    /// Saves what a test wrote as its starting point, as the run before would have left it, so
    /// that expectSaved() after the operation judges only what the operation wrote.
    static void keepStored() { Prefs::save(); }

    std::unique_ptr<PreferenceStore> store;
};

}  // namespace cs::test
