#include "MainLoop.h"

#include <chrono>
#include <memory>
#include <utility>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace cs {

#if defined(__EMSCRIPTEN__)

namespace {

// Milliseconds of frames an unpaced run does before the page gets its turn.
constexpr double kUnpacedBatchMs = 12.0;

struct BrowserLoop {
    std::function<bool()> frame;
    std::function<void()> finished;
    LoopPacing pacing;
};

void end(BrowserLoop* loop) {
    emscripten_cancel_main_loop();
    std::unique_ptr<BrowserLoop> owned(loop);
    if (owned->finished) owned->finished();
}

void tick(void* arg) {
    auto* loop = static_cast<BrowserLoop*>(arg);
    if (loop->pacing == LoopPacing::Display) {
        if (!loop->frame()) end(loop);
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    do {
        if (!loop->frame()) {
            end(loop);
            return;
        }
    } while (std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() < kUnpacedBatchMs);
}

}  // namespace

void runMainLoop(std::function<bool()> frame, std::function<void()> finished, LoopPacing pacing) {
    auto* loop = new BrowserLoop{std::move(frame), std::move(finished), pacing};
    // 0 frames per second: the browser's animation frames. No simulated infinite loop: main returns
    // and the runtime stays up for the callbacks.
    emscripten_set_main_loop_arg(tick, loop, 0, false);
    // An unpaced run does not wait for the display (nor for a hidden tab's throttled frames).
    if (pacing == LoopPacing::Unpaced) emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
}

#else

void runMainLoop(std::function<bool()> frame, std::function<void()> finished, LoopPacing) {
    while (frame()) {
    }
    if (finished) finished();
}

#endif

}  // namespace cs
