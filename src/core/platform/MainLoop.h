#pragma once
// The loop that calls the game's frames. Natively it is a plain loop inside runMainLoop; in the
// browser a page may never block, so the page's animation frames call the game instead and
// runMainLoop returns at once. Either way `frame` runs until it returns false, then `finished` runs
// once: code after runMainLoop must not expect the run to be over.

#include <functional>

namespace cs {

enum class LoopPacing {
    /// One frame per display refresh (the browser's animation frame); natively the frame paces
    /// itself (vsync, the frame-rate cap).
    Display,
    /// As many frames as the machine manages (a headless run). The browser still hands the page
    /// back between batches of frames, a few milliseconds each, so it stays responsive.
    Unpaced,
};

void runMainLoop(std::function<bool()> frame, std::function<void()> finished, LoopPacing pacing);

/// Whether frames come from the browser's animation loop (the web build).
[[nodiscard]] constexpr bool framesComeFromBrowser() {
#if defined(__EMSCRIPTEN__)
    return true;
#else
    return false;
#endif
}

}  // namespace cs
