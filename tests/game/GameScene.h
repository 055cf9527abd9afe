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

    /// Touches from Input (scripted taps and clicks) reach the active scene's interface each
    /// frame, as in the game; by default tests feed the interface themselves.
    void passTouchesToInterface();

    /// The text of the label at `path` (inactive objects included), or "<missing path>".
    std::string textOf(const std::string& path);
    /// Whether the object at `path` exists and is active in the hierarchy.
    bool active(const std::string& path);

    std::unique_ptr<PreferenceStore> store;
    /// A file of the repository by its path from the top ("content/templates/ui/SettingsWindow.json"),
    /// to run the shipped content in a test's own scene; empty when it cannot be read.
    static std::string repoFile(const std::string& relative);

    /// The silent device with nothing ending by itself, so whatever started is still counted when
    /// the test looks; restoreFixtureAudio() puts back the device the other game tests expect.
    static void useCountingAudio();
    static void restoreFixtureAudio();
};

}  // namespace cs::test
