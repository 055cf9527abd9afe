#include "Window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "core/foundation/Log.h"
#include "core/platform/MainLoop.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace cs {

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool videoUp = false;

    // Releases in reverse order of creation, since the context depends on the window and both on
    // the video subsystem. Each handle is tested because a failed open() leaves some unset.
    ~Impl() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        if (videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

namespace {

double monotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

#if defined(__EMSCRIPTEN__)
// The page says when it is hidden and shown again (web/loader.js): the window of the run hears it.
AppLifecycle* pageLifecycle = nullptr;
#endif

}  // namespace

#if defined(__EMSCRIPTEN__)
extern "C" {
EMSCRIPTEN_KEEPALIVE void countersteer_web_background() {
    if (pageLifecycle) pageLifecycle->enterBackground();
}
EMSCRIPTEN_KEEPALIVE void countersteer_web_foreground() {
    if (pageLifecycle) pageLifecycle->enterForeground();
}
}
#endif

bool displayAvailable() {
#if defined(__EMSCRIPTEN__)
    return true;  // the page's canvas
#else
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return (x && *x) || (w && *w) || (driver && *driver);
#endif
}

void useOffscreenVideoDriver() {
    if (framesComeFromBrowser()) return;  // the page's canvas is the only video there is
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!(driver && *driver)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
}

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Window::~Window() {
#if defined(__EMSCRIPTEN__)
    if (pageLifecycle == &lifecycle_) pageLifecycle = nullptr;
#endif
}

void* Window::sdlWindow() const { return impl_->window; }
void* Window::glContext() const { return impl_->context; }

std::unique_ptr<Window> Window::open(const WindowSettings& settings, std::string& error) {
    auto impl = std::make_unique<Impl>();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("video: ") + SDL_GetError();
        return nullptr;
    }
    impl->videoUp = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // The renderer draws into its own targets; the window only receives the finished picture.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    impl->window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    settings.width, settings.height, flags);
    if (!impl->window) {
        error = std::string("window: ") + SDL_GetError();
        return nullptr;
    }
    impl->context = SDL_GL_CreateContext(impl->window);
    if (!impl->context) {
        error = std::string("OpenGL ES 3.0 context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(impl->window, impl->context);

    std::unique_ptr<Window> w(new Window(std::move(impl)));
    // The rate of the screen the window opened on (0 where the driver does not say).
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(w->impl_->window);
    FrameRateRequest::setDisplayRefreshHz(display >= 0 && SDL_GetDesktopDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0);
    w->vsync_ = settings.vsync;
    w->setFrameRateCap(settings.frameRateCap);
#if defined(__EMSCRIPTEN__)
    if (!settings.hidden) pageLifecycle = &w->lifecycle_;
#endif
    return w;
}

bool Window::pumpEvents() {
    SDL_Event e;
    auto handle = [&](const SDL_Event& ev) {
        if (listener_) listener_(&ev);
        switch (ev.type) {
            case SDL_QUIT: quit_ = true; break;
            case SDL_APP_WILLENTERBACKGROUND:
            case SDL_APP_TERMINATING: lifecycle_.enterBackground(); break;
            case SDL_APP_DIDENTERFOREGROUND: lifecycle_.enterForeground(); break;
            case SDL_APP_LOWMEMORY: Log::warning("Platform", "the system is low on memory"); break;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED) lifecycle_.enterBackground();
                else if (ev.window.event == SDL_WINDOWEVENT_RESTORED) lifecycle_.enterForeground();
                break;
            case SDL_KEYDOWN:
                if (!ev.key.repeat && (ev.key.keysym.sym == SDLK_F11 ||
                                       (ev.key.keysym.sym == SDLK_RETURN && (ev.key.keysym.mod & KMOD_ALT))))
                    toggleFullscreen();
                break;
            default: break;
        }
    };
    while (SDL_PollEvent(&e)) handle(e);
    // In the background nothing is drawn: sleep on the event queue until something happens. (A
    // page never sleeps; the browser stops calling a hidden page's frames by itself.)
    while (!framesComeFromBrowser() && lifecycle_.inBackground() && !quit_) {
        if (SDL_WaitEventTimeout(&e, 250)) handle(e);
    }
    return !quit_;
}

void Window::swapBuffers() { SDL_GL_SwapWindow(impl_->window); }

void Window::setEventListener(std::function<void(const void*)> listener) { listener_ = std::move(listener); }

Vec2 Window::drawableSize() const { return {static_cast<float>(drawableWidth()), static_cast<float>(drawableHeight())}; }

int Window::drawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return w;
}

int Window::drawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return h;
}

void Window::setFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        Log::warning("Platform", std::string("fullscreen switch failed: ") + SDL_GetError());
}

// The desktop flag includes the plain fullscreen bit, so this is true for either kind of
// fullscreen.
bool Window::fullscreen() const { return (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

void Window::setVsync(bool on) {
    vsync_ = on;
    setFrameRateCap(pacer_.cap());
}

void Window::setFrameRateCap(FrameRateCap cap) {
    const int target = FrameRateRequest::targetHz(cap);
    if (framesComeFromBrowser()) {
        // The page's animation frames come at the display's rate; frameDue skips between them.
        pacer_.setCap(cap, cap == FrameRateCap::Unlimited ? 0.0 : target, 0.0);
        return;
    }
    // Refreshes per frame: 2 for a 30 cap on a 60 Hz display. A rate the display does not divide
    // into (60 on 75 Hz) is paced by sleeping, a refresh at a time.
    const int refresh = FrameRateRequest::displayRefreshHz();
    int interval = vsync_ ? 1 : 0;
    if (vsync_ && refresh > 0) {
        const int n = std::max(1, static_cast<int>(std::lround(static_cast<double>(refresh) / target)));
        if (std::abs(static_cast<double>(refresh) / n - target) <= 1.5) interval = n;
    }
    if (SDL_GL_SetSwapInterval(interval) != 0) {
        if (interval > 1 && SDL_GL_SetSwapInterval(1) == 0) {
            interval = 1;
        } else {
            if (interval > 0) Log::info("Platform", std::string("vsync is not available: ") + SDL_GetError());
            interval = 0;
        }
    }
    swapInterval_ = interval;
    const bool swapPaces = refresh > 0 && interval > 0 && std::abs(static_cast<double>(refresh) / interval - target) <= 1.5;
    if (swapPaces) {
        // The swap waits for the right refresh; the sleep only backs it up where a driver's swap
        // does not block, waking half a refresh early so that it never costs a refresh of its own.
        pacer_.setCap(cap, static_cast<double>(refresh) / interval, 0.5 / refresh);
    } else {
        pacer_.setCap(cap, target, 0.0);
    }
}

void Window::waitForNextFrame() {
    if (framesComeFromBrowser()) return;  // the browser's animation frames pace the page
    const double wait = pacer_.waitTime(monotonicSeconds());
    if (wait > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    pacer_.frameStarted(monotonicSeconds());
}

bool Window::frameDue() {
    if (!framesComeFromBrowser()) return true;
    // Animation frames jitter by a millisecond or two; one up to 4 ms early still counts as due.
    constexpr double kSlack = 0.004;
    const double now = monotonicSeconds();
    if (lastBrowserFrame_ >= 0.0 && !pacer_.dueAfter(now - lastBrowserFrame_, kSlack)) return false;
    lastBrowserFrame_ = now;
    return true;
}

}  // namespace cs
