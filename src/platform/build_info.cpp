/*
 * Answers the build_info.h questions mostly from predefined compiler macros, so each answer is
 * fixed when this file is compiled. Only the glibc version is asked of the running library.
 */
#include "platform/build_info.h"

#include <cstdio>  // defines __GLIBC__ where the C library is glibc

#ifdef __GLIBC__
#include <gnu/libc-version.h>
#endif

namespace ostrevane::platform {

std::string operating_system() {
#if defined(_WIN32)
  return "windows";
#elif defined(__linux__)
  return "linux";
#elif defined(__APPLE__)
  return "macos";
#elif defined(__FreeBSD__)
  return "freebsd";
#else
  return "unknown";
#endif
}

std::string architecture() {
#if defined(__x86_64__) || defined(_M_X64)
  return "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
  return "aarch64";
#elif defined(__i386__) || defined(_M_IX86)
  return "i686";
#elif defined(__arm__) || defined(_M_ARM)
  return "arm";
#else
  return "unknown";
#endif
}

std::string compiler() {
#if defined(__clang__)
  // Checked before __GNUC__ because clang defines __GNUC__ too, and would otherwise be reported as
  // g++.
  return "clang++ " + std::to_string(__clang_major__) + "." + std::to_string(__clang_minor__) +
         "." + std::to_string(__clang_patchlevel__);
#elif defined(__GNUC__)
  return "g++ " + std::to_string(__GNUC__) + "." + std::to_string(__GNUC_MINOR__) + "." +
         std::to_string(__GNUC_PATCHLEVEL__);
#elif defined(_MSC_VER)
  return "msvc " + std::to_string(_MSC_VER);
#else
  return "unknown";
#endif
}

std::string c_library() {
#if defined(__GLIBC__)
  // gnu_get_libc_version asks the library loaded at run time, so this can differ from the headers
  // the program was compiled against.
  return std::string("glibc ") + gnu_get_libc_version();
#elif defined(_UCRT)
  return "ucrt";
#elif defined(_WIN32)
  return "msvcrt";
#else
  return "unknown";
#endif
}

}  // namespace ostrevane::platform
