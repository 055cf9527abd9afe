#pragma once
// The game's window with its OpenGL ES 3.0 context (SDL2): resizable, high-DPI aware, fullscreen
// toggle (F11 or Alt+Enter), vsync, a frame-rate cap, and the app lifecycle from the system's events.
// Nothing of SDL shows in this header: other layers take the raw events through the event listener.

#include <functional>
#include <memory>
#include <string>

#include "core/foundation/Vec.h"
#include "core/platform/AppLifecycle.h"
#include "core/platform/FramePacer.h"

namespace cs {

struct WindowSettings {
    std::string title = "Countersteer";
    int width = 1280;   // window size in screen points
    int height = 720;
    bool hidden = false;  // for screenshots and tests: a GL context without a visible window
    bool fullscreen = false;
    bool vsync = true;
    FrameRateCap frameRateCap = FrameRateCap::Fps60;
};

class Window {
public:
    /// Opens the window and makes its GL ES 3.0 context current. On failure returns nothing and
    /// says why in `error`.
    static std::unique_ptr<Window> open(const WindowSettings& settings, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Handles every pending event. Returns false once the player has closed the window. While the
    /// app is in the background it waits for events instead of spinning.
    bool pumpEvents();
    /// Shows the frame drawn into the default framebuffer.
    void swapBuffers();

    /// Called with every polled event (a `const SDL_Event*`) before the window's own handling, so
    /// input can read SDL events without platform headers.
    void setEventListener(std::function<void(const void* sdlEvent)> listener);

    /// Size of the default framebuffer in pixels (larger than the window on high-DPI screens).
    [[nodiscard]] Vec2 drawableSize() const;
    [[nodiscard]] int drawableWidth() const;
    [[nodiscard]] int drawableHeight() const;

    void setFullscreen(bool fullscreen);
    [[nodiscard]] bool fullscreen() const;
    void toggleFullscreen() { setFullscreen(!fullscreen()); }
    void setVsync(bool on);
    [[nodiscard]] bool vsync() const { return vsync_; }
    /// Applies at once. With vsync on a display whose rate is a multiple of the cap (30 on 60 Hz,
    /// 60 on 120 Hz) the swap waits that many refreshes, so frames come evenly; elsewhere the loop
    /// sleeps to the cap. Unlimited is the display's own rate (60 where the system does not say).
    void setFrameRateCap(FrameRateCap cap);
    [[nodiscard]] FrameRateCap frameRateCap() const { return pacer_.cap(); }
    /// Frames per second the cap stands for on this display.
    [[nodiscard]] int frameRateHz() const { return FrameRateRequest::targetHz(pacer_.cap()); }
    /// Refreshes each swap waits for (0: vsync off).
    [[nodiscard]] int swapInterval() const { return swapInterval_; }
    /// Sleeps what the frame-rate cap asks for, then marks the start of the next frame.
    void waitForNextFrame();
    /// Whether this call of the loop should run a frame. Natively always (the loop sleeps in
    /// waitForNextFrame); in the browser, whose animation frames come at every refresh, the
    /// refreshes between capped frames are skipped.
    [[nodiscard]] bool frameDue();

    [[nodiscard]] AppLifecycle& lifecycle() { return lifecycle_; }
    [[nodiscard]] bool quitRequested() const { return quit_; }
    /// The `SDL_Window*` and its `SDL_GLContext`, for tools drawn into the window (the developer
    /// overlay); nothing else of the game needs them.
    [[nodiscard]] void* sdlWindow() const;
    [[nodiscard]] void* glContext() const;

private:
    struct Impl;
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    std::function<void(const void*)> listener_;
    AppLifecycle lifecycle_;
    FramePacer pacer_;
    bool vsync_ = true;
    int swapInterval_ = 0;
    double lastBrowserFrame_ = -1.0;  // s, monotonic
    bool quit_ = false;
};

/// Whether a display (X11, Wayland, or a video driver chosen in SDL_VIDEODRIVER) looks available.
[[nodiscard]] bool displayAvailable();
/// Picks SDL's offscreen video driver (renders with EGL, no display needed) unless a driver was chosen.
void useOffscreenVideoDriver();

}  // namespace cs
