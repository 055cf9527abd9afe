# Builds the game for the browser (WebAssembly, WebGL 2) with Debian's Emscripten, against the
# static libraries scripts/web-libs builds into build/web-libs/prefix. Only that prefix and
# Emscripten's own system root are searched: a host header or library must never slip in.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

get_filename_component(COUNTERSTEER_WEB_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../build/web-libs/prefix" ABSOLUTE)
list(APPEND CMAKE_FIND_ROOT_PATH "${COUNTERSTEER_WEB_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${COUNTERSTEER_WEB_PREFIX}")
set(ENV{PKG_CONFIG_LIBDIR} "${COUNTERSTEER_WEB_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# The host's include folder is the standard one natively; the prefix takes its place here (stb).
set(CMAKE_C_STANDARD_INCLUDE_DIRECTORIES "${COUNTERSTEER_WEB_PREFIX}/include")
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES "${COUNTERSTEER_WEB_PREFIX}/include")
# Coroutines hand over to each other by symmetric transfer, which needs WebAssembly's tail calls
# (every current browser has them).
set(CMAKE_CXX_FLAGS_INIT "-mtail-call")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-mtail-call")
# Emscripten's system root has an SDL2 package of its own that asks for its download-only port.
set(SDL2_DIR "${COUNTERSTEER_WEB_PREFIX}/lib/cmake/SDL2" CACHE PATH "SDL2 built for the browser by scripts/web-libs")
