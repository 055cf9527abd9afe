#pragma once
// The app's own way out (the garage's quit question): the run ends after the frame in which it was
// asked for. A browser page cannot close its own tab, so there the request is refused and the
// caller stays where it is.

#include "core/platform/MainLoop.h"

namespace cs::platform {

[[nodiscard]] constexpr bool quitSupported() { return !framesComeFromBrowser(); }

inline bool& quitFlag() {
    static bool requested = false;
    return requested;
}

/// Returns whether the run will end.
inline bool requestQuit() {
    if (!quitSupported()) return false;
    quitFlag() = true;
    return true;
}

[[nodiscard]] inline bool quitRequested() { return quitFlag(); }

}  // namespace cs::platform
