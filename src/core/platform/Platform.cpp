/*
 * Picks the platform by preprocessor branches and maps each value to a display name.
 */
#include "Platform.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace cs {

PlatformId currentPlatform() {
#if defined(__ANDROID__)
    return PlatformId::Android;
#elif defined(__APPLE__)
#if TARGET_OS_IPHONE
    return PlatformId::IPhone;
#else
    return PlatformId::MacOS;
#endif
#elif defined(_WIN32)
    return PlatformId::Windows;
#else
    // The fallback: a system that matches none of the tests above also reports Linux.
    return PlatformId::Linux;
#endif
}

const char* platformName(PlatformId platform) {
    switch (platform) {
        case PlatformId::Android: return "Android";
        case PlatformId::IPhone: return "iPhone";
        case PlatformId::MacOS: return "macOS";
        case PlatformId::Linux: return "Linux";
        case PlatformId::Windows: return "Windows";
    }
    // Reached only by a value outside the enumerators.
    return "unknown";
}

}  // namespace cs
