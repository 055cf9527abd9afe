#pragma once
// Test fixture for the render layer: an engine over a temporary content folder, scenes from JSON
// snippets, and (for the tests that draw) one hidden offscreen window with a renderer shared by the
// whole test program, read back pixel by pixel.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/render/Renderer.h"
#include "core/scene/Engine.h"
#include "core/scene/Scene.h"
#include "support/NeedsGraphics.h"

namespace cs::test {

struct Pixel {
    int r, g, b, a;
};

/// A picture read back from the renderer, rows top to bottom.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    [[nodiscard]] Pixel at(int x, int y) const;
    /// Mean over a square of side 2·radius + 1 round (x, y).
    [[nodiscard]] Pixel mean(int x, int y, int radius) const;
    /// Sum of absolute channel differences over all pixels, divided by the pixel count.
    [[nodiscard]] double meanDifference(const Picture& other) const;
    /// Writes the picture to $CS_TEST_PICTURES/<name>.png when that variable is set (to look at).
    void save(const std::string& name) const;
};

class RenderScene : public ::testing::Test {
protected:
    RenderScene();
    ~RenderScene() override;

    Scene& load(const std::string& json);
    void frames(int n);
    /// Runs one frame and draws it offscreen; the renderer is shared by every test.
    Picture draw(int width = 160, int height = 90);
    /// The renderer, or nullptr when no GL ES 3.0 context can be made (then graphicsError() says why).
    static Renderer* renderer();
    [[nodiscard]] static const std::string& graphicsError();

    std::filesystem::path content;
    Engine engine;
};

}  // namespace cs::test

/// Ends the current test without a GL context: a failure in CI, a skip with the reason elsewhere.
#define CS_REQUIRE_GL() \
    CS_NEEDS_GRAPHICS(::cs::test::RenderScene::renderer(), ::cs::test::RenderScene::graphicsError())
