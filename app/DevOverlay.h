#pragma once
// The developer overlay of a windowed `--dev` run, drawn with Dear ImGui over the game: the
// frame-time graph with its percentiles, the player's car as it drives (speed, gear, revs, the
// slip of each tyre) and the car's tuning fields and tyre friction curves, editable while it
// drives. F1 shows and hides it. Built where Dear ImGui is installed; elsewhere the game runs
// without it.

#include <memory>

namespace cs {

class Engine;
class FrameTimes;
class Window;

class DevOverlay {
public:
    /// Whether this build has the overlay.
    [[nodiscard]] static bool available();
    /// Nothing when the build has no overlay.
    [[nodiscard]] static std::unique_ptr<DevOverlay> create(Window& window);
    ~DevOverlay();
    DevOverlay(const DevOverlay&) = delete;
    DevOverlay& operator=(const DevOverlay&) = delete;

    /// Every SDL event of the window (a `const SDL_Event*`). True when the overlay took it (a
    /// click or key meant for its windows), so the game does not see it too.
    bool handleEvent(const void* sdlEvent);
    /// Draws the overlay over the frame just rendered, before the buffers are swapped.
    void draw(Engine& engine, const FrameTimes& frames);

private:
    DevOverlay() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace cs
