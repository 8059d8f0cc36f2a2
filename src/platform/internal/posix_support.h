// What the POSIX implementations of the platform layer share. Only for *_posix.cpp; nothing
// above the platform layer includes it.
#pragma once

#ifndef _WIN32

#include <cerrno>
#include <system_error>

namespace ostrevane::platform::posix {

// errno as the layer's error.
inline std::error_code last_error() noexcept { return {errno, std::generic_category()}; }

}  // namespace ostrevane::platform::posix

#endif  // _WIN32
