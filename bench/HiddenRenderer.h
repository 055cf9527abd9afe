#pragma once
// The drawing benchmarks' GL context: a hidden window (offscreen when there is no display) and an
// OpenGL ES 3.0 renderer on it. Prints why and gives back nothing when either cannot be had.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "core/platform/Window.h"
#include "core/render/Renderer.h"

namespace cs::bench {

struct HiddenRenderer {
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
};

inline std::optional<HiddenRenderer> openHiddenRenderer(const char* benchmark, int width, int height) {
    if (!displayAvailable()) useOffscreenVideoDriver();
    WindowSettings ws;
    ws.hidden = true;
    ws.vsync = false;
    ws.width = width;
    ws.height = height;
    std::string error;
    HiddenRenderer gl;
    gl.window = Window::open(ws, error);
    if (gl.window) gl.renderer = Renderer::create(error);
    if (!gl.renderer) {
        std::fprintf(stderr, "%s: no OpenGL ES 3.0 context: %s\n", benchmark, error.c_str());
        return std::nullopt;
    }
    return gl;
}

}  // namespace cs::bench
