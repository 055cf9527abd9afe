// The sound libraries under OpenAL print to stderr on their own: ALSA a burst of configuration
// errors on a machine without a sound card, OpenAL Soft its backend errors. The game already says
// once what it means for the player ("no sound device: sound plays on a silent device"), so their
// lines go to the game's log at debug level instead of the terminal.

#include "core/audio/AudioLibraryLog.h"

#include "core/foundation/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#endif

namespace cs {
namespace {

#if defined(__linux__) && !defined(__ANDROID__)
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler);

void alsaToLog(const char* /*file*/, int /*line*/, const char* function, int /*err*/, const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    Log::debug("Audio", std::string("ALSA ") + (function ? function : "") + ": " + text);
}

// OpenAL Soft opens the same libasound when it probes its ALSA backend, so a handler set here is
// the one it reports through. The library stays loaded for the life of the process.
void routeAlsa() {
    void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return;
    auto* set = reinterpret_cast<AlsaSetErrorHandler>(dlsym(lib, "snd_lib_error_set_handler"));
    if (set) set(alsaToLog);
}
#endif

}  // namespace

void routeAudioLibraryLogs() {
    static bool routed = false;
    if (routed) return;
    routed = true;
    // OpenAL Soft reads its log level when it first initialises; ALSOFT_LOGLEVEL set by whoever runs
    // the game (3 shows its traces) wins over ours.
    if (!std::getenv("ALSOFT_LOGLEVEL")) setenv("ALSOFT_LOGLEVEL", "0", 0);
#if defined(__linux__) && !defined(__ANDROID__)
    routeAlsa();
#endif
}

}  // namespace cs
