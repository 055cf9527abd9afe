#pragma once
// Tests that draw need an OpenGL ES 3.0 context. On a developer machine without one they are
// skipped with one line saying why; in CI (CI set to anything but "", "0" or "false") a missing
// context fails the run, so a broken driver set-up cannot pass as "all green".

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace cs::test {

[[nodiscard]] inline bool runningInCi() {
    const char* ci = std::getenv("CI");
    if (!ci) return false;
    const std::string_view v(ci);
    return !(v.empty() || v == "0" || v == "false" || v == "False" || v == "FALSE");
}

}  // namespace cs::test

/// Ends the current test when `available` is false: a failure in CI, a skip elsewhere. `why` is
/// streamed into the message (what the window or renderer reported).
#define CS_NEEDS_GRAPHICS(available, why)                                                                  \
    do {                                                                                                   \
        if (!(available)) {                                                                                \
            if (::cs::test::runningInCi())                                                                 \
                FAIL() << "no OpenGL ES 3.0 context in CI (CI is set), so nothing was drawn: " << why;     \
            else                                                                                           \
                GTEST_SKIP() << "skipped: no OpenGL ES 3.0 context on this machine (" << why               \
                             << "); with CI=true this fails";                                              \
        }                                                                                                  \
    } while (0)
