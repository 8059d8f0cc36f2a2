// What a program was built for and with, as a bake's manifest records it: the operating system,
// the processor architecture, the compiler and the C library, each as short text. Known when the
// program is compiled, but for the C library's version, asked of the library where it can say.
#pragma once

#include <string>

namespace ostrevane::platform {

// "linux", "windows", "macos", "freebsd", or "unknown".
std::string operating_system();

// "x86_64", "aarch64", "i686", "arm", or "unknown".
std::string architecture();

// The compiler and its version: "g++ 12.2.0", "clang++ 15.0.6", "msvc 1938", or "unknown".
std::string compiler();

// The C library and its version: "glibc 2.36" (the version of the library running, not the one
// built against), "ucrt" or "msvcrt" on Windows, or "unknown".
std::string c_library();

}  // namespace ostrevane::platform
