#pragma once
// Fixture for game tests: every game component type registered, an in-memory preference store,
// a temporary content folder, and a scene from a snippet stepped for seconds of game time.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/foundation/Log.h"
#include "core/prefs/PreferenceStore.h"
#include "core/scene/Engine.h"
#include "core/scene/Scene.h"

namespace cs::test {

class GameScene : public ::testing::Test {
protected:
    GameScene();
    ~GameScene() override;

    void writeContent(const std::string& relativePath, const std::string& text);
    Scene& load(const std::string& json);
    void step(float seconds) { engine.runFor(seconds); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(1.0f / 60.0f);
    }
    Scene& scene() { return *engine.activeScene(); }

    std::filesystem::path content;
    std::unique_ptr<PreferenceStore> store;
    Engine engine;
};

}  // namespace cs::test
