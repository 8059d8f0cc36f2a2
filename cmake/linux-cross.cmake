# What the Linux cross toolchains share (cmake/aarch64-toolchain.cmake, cmake/i686-toolchain.cmake
# set OSTREVANE_TARGET_TRIPLET, OSTREVANE_QEMU_NAME and, where it differs from the triplet, the
# multiarch directory OSTREVANE_MULTIARCH of the target's Debian packages).
if(NOT OSTREVANE_MULTIARCH)
  set(OSTREVANE_MULTIARCH ${OSTREVANE_TARGET_TRIPLET})
endif()
set(CMAKE_C_COMPILER ${OSTREVANE_TARGET_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${OSTREVANE_TARGET_TRIPLET}-g++)

# The target's libraries are Debian's multiarch packages (libssl-dev:arm64 and the like) under
# /usr/lib/<multiarch>, its headers those of the build machine, and the header-only packages
# (CLI11, nlohmann/json) are found in the build machine's packages.
set(CMAKE_LIBRARY_ARCHITECTURE ${OSTREVANE_MULTIARCH})
set(CMAKE_FIND_ROOT_PATH /usr/${OSTREVANE_TARGET_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# pkg-config of the target's packages, not the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${OSTREVANE_MULTIARCH}/pkgconfig:/usr/share/pkgconfig)

# Static executables: qemu-user runs them without the target's dynamic loader and libraries.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(OPENSSL_USE_STATIC_LIBS TRUE)

find_program(OSTREVANE_QEMU NAMES ${OSTREVANE_QEMU_NAME} NO_CMAKE_FIND_ROOT_PATH)
if(OSTREVANE_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/qemu-run;${OSTREVANE_QEMU})
endif()
