# Cross-builds for 64-bit ARM Linux (the processor of almost every phone) with Debian's cross
# compiler, against the arm64 libraries Debian multi-arch installs next to the native ones
# (scripts/setup arm64). Programs built here run under qemu's user-mode emulator, which is also what
# CTest and test discovery start them with, so `scripts/test arm64` runs the whole suite.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Multi-arch keeps the arm64 libraries in /usr/lib/aarch64-linux-gnu on the build machine's own
# root, so there is no separate sysroot; CMake's searches already look in lib/<architecture>.
# Packages that are the same for every architecture (nlohmann_json, fonts) come from /usr/share.
# pkg-config must see only the arm64 .pc files, never the native ones.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# The arm64 dynamic loader is installed at its usual absolute path (/lib/ld-linux-aarch64.so.1),
# so qemu needs no library prefix and no binfmt registration: it is named here and CTest (and test
# discovery) put it in front of every test command.
#
# -R keeps the emulated program's whole address space inside 4 GiB. Without it qemu hands out
# memory from anywhere in the build machine's 47-bit space, and Mesa's llvmpipe (the software GL
# the rendering tests draw with) crashes in its first draw call: LLVM's JIT compiles shaders for
# the AArch64 small code model, whose PC-relative references reach only 4 GiB, and the code it
# writes lands farther than that from the data it refers to. A phone's kernel keeps a process's
# mappings close together, so this is an emulator-only limit, not a fault of the game.
find_program(COUNTERSTEER_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${COUNTERSTEER_QEMU_AARCH64};-R;0x100000000")
