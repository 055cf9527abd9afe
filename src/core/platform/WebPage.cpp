/*
 * Forwards game events to hooks on the page's Module object, testing that each hook exists first,
 * so a page that defines none still runs. The native versions do nothing, and their page time is
 * empty rather than zero.
 */
#include "WebPage.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace cs::webpage {

#if defined(__EMSCRIPTEN__)

void persistSaves() {
    EM_ASM({
        if (Module.countersteerPersist) Module.countersteerPersist();
    });
}

void firstFrameDrawn() {
    EM_ASM({
        if (Module.countersteerFirstFrame) Module.countersteerFirstFrame();
    });
}

void runEnded(int status) {
    EM_ASM({
        if (Module.countersteerRunEnded) Module.countersteerRunEnded($0);
    }, status);
}

std::optional<double> sincePageStartMs() { return emscripten_get_now(); }  // performance.now()

#else

void persistSaves() {}
void firstFrameDrawn() {}
void runEnded(int) {}
std::optional<double> sincePageStartMs() { return std::nullopt; }

#endif

}  // namespace cs::webpage
