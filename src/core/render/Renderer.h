#pragma once
// Draws a scene with OpenGL ES 3.0: the main camera's view with sky, shadowed meshes, glass,
// particles and trails, post-processing, lens flares, then the scene's 2D overlay on top. The app
// owns one renderer for its window; tests and screenshots draw offscreen and read the pixels back.
// No GL type shows here; the renderer needs a current ES 3.0 context (the platform window's).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cs {

class Scene;

struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int visibleRenderers = 0;
    int shadowCasters = 0;
    int particles = 0;
    int probeRenders = 0;      // cube maps drawn this frame
    double traversalMs = 0;    // CPU: gathering, culling and sorting what to draw
    double submitMs = 0;       // CPU: issuing GL calls (uploads included)
};

class Renderer {
public:
    /// Builds the shaders; on failure returns nullptr and the reason in `error`.
    static std::unique_ptr<Renderer> create(std::string& error);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Draws into the window's framebuffer of width × height pixels.
    void render(Scene& scene, int width, int height);
    /// Draws into an offscreen picture of width × height pixels; read it with readPixels.
    void renderOffscreen(Scene& scene, int width, int height);
    /// RGBA8 pixels of the last offscreen frame, rows top to bottom.
    [[nodiscard]] std::vector<std::uint8_t> readPixels(int& width, int& height);
    /// Blocks until the GPU has finished the frame (for measurements).
    void finish();

    [[nodiscard]] const RenderStats& stats() const;
    /// "OpenGL ES 3.0 Mesa ... (llvmpipe ...)", for logs.
    [[nodiscard]] std::string deviceDescription() const;

private:
    struct Impl;
    explicit Renderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

/// Writes RGBA8 pixels (rows top to bottom) as a PNG file; false and `error` on failure.
bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba, std::string& error);

}  // namespace cs
