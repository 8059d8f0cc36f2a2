# Cross-compiling for 32-bit x86 Linux with Debian's cross compiler (g++-i686-linux-gnu), as it
# builds by default (i686, the x87 unit for floating point; the project itself adds SSE2
# arithmetic, cmake/warnings.cmake); the tests run under qemu-user through cmake/qemu-run.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(OSTREVANE_TARGET_TRIPLET i686-linux-gnu)
set(OSTREVANE_MULTIARCH i386-linux-gnu)
set(OSTREVANE_QEMU_NAME qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
