#pragma once
// The fixture every engine and game test builds on: an engine over a temporary content folder, a
// scene from a JSON snippet, and the loop stepped for some seconds of game time.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/foundation/Log.h"
#include "core/scene/Engine.h"
#include "core/scene/Scene.h"

namespace cs::test {

class EngineFixture : public ::testing::Test {
protected:
    EngineFixture();
    ~EngineFixture() override;

    /// Writes a file under the temporary content folder (scenes/..., templates/..., build.json).
    void writeContent(const std::string& relativePath, const std::string& text);
    /// Builds the active scene from a snippet; fails the test if it does not load.
    Scene& load(const std::string& json);
    /// Frames of 1/60 s until `seconds` of game time have passed.
    void step(float seconds) { engine.runFor(seconds); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(1.0f / 60.0f);
    }
    Scene& scene() { return *engine.activeScene(); }

    std::filesystem::path content;
    Engine engine;
};

}  // namespace cs::test
