#include "core/render/GlFunctions.h"

#if !defined(__EMSCRIPTEN__)
#include <dlfcn.h>

#include <mutex>
#endif

namespace cs {

#if defined(__EMSCRIPTEN__)

namespace gl {
bool loadFunctions(std::string&) { return true; }
}  // namespace gl

#else

#define CS_GL_DEFINE(type, name) type name = nullptr;
CS_GL_FUNCTIONS(CS_GL_DEFINE)
#undef CS_GL_DEFINE

namespace gl {

namespace {

// The library the window's GL ES context comes from (the one SDL opens for it), so the functions
// found are the ones a link against it would call.
constexpr const char* kLibrary = "libGLESv2.so.2";

std::mutex g_mutex;
bool g_loaded = false;

}  // namespace

bool loadFunctions(std::string& error) {
    std::lock_guard lock(g_mutex);
    if (g_loaded) return true;
    void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        error = std::string("cannot open ") + kLibrary + (why ? std::string(": ") + why : std::string());
        return false;
    }
    std::string missing;
#define CS_GL_FIND(type, name)                                     \
    name = reinterpret_cast<type>(dlsym(library, #name));          \
    if (!name) missing += (missing.empty() ? "" : ", ") + std::string(#name);
    CS_GL_FUNCTIONS(CS_GL_FIND)
#undef CS_GL_FIND
    if (!missing.empty()) {
        error = std::string(kLibrary) + " lacks " + missing;
        return false;  // the library stays open: a later try finds the same
    }
    g_loaded = true;
    return true;
}

}  // namespace gl

#endif

}  // namespace cs
