// What the POSIX implementations of the platform layer share. Only for *_posix.cpp; nothing
// above the platform layer includes it.
#pragma once

#ifndef _WIN32

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <system_error>

#include "platform/system_error.h"

namespace ostrevane::platform::posix {

// errno as the layer's error.
inline std::error_code last_error() noexcept { return {errno, std::generic_category()}; }

// The next number of a temporary name in this process (temporary_name_for).
std::uint64_t next_temporary_number();

// Creates the file `name` in `directory` (a descriptor, or AT_FDCWD for a path) for writing:
// exclusively, never through a link, not inherited by child processes. Its descriptor.
[[nodiscard]] SystemResult<int> create_new_file(int directory, const char* name,
                                                std::filesystem::perms permissions);

// Writes `bytes` whole to `fd`, closes it, and renames the file `temporary` it was created as to
// `name`, both in `directory`; on failure removes `temporary`. The first error of the writes wins
// over that of closing.
[[nodiscard]] SystemResult<void> write_and_rename(int fd, std::span<const std::byte> bytes,
                                                  int directory, const char* temporary,
                                                  const char* name);

}  // namespace ostrevane::platform::posix

#endif  // _WIN32
