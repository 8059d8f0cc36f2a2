// The operating system's file calls the archive layer needs, and nothing else: opening a file
// read-only, moving and querying its position (the header's start), one positioned read, its
// length, closing it. One implementation per platform: platform_file_posix.cpp and
// platform_file_windows.cpp. Everything above this header is portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>

#include "dat/error.h"

namespace ostrevane::dat::platform {

#ifdef _WIN32
using FileHandle = void*;  // a HANDLE
#else
using FileHandle = int;  // a file descriptor
#endif

// Opens `path`, exactly as passed, for reading only (never creating it), not inherited by child
// processes. The operating-system error on failure.
std::expected<FileHandle, IoError> open_read_only(const std::filesystem::path& path);

// Closes a handle from open_read_only; errors are of no use at that point and are dropped.
void close_file(FileHandle file) noexcept;

// Moves the file position to `offset` from the start.
std::expected<void, IoError> seek_to(FileHandle file, std::uint64_t offset);

// The file position.
std::expected<std::uint64_t, IoError> current_position(FileHandle file);

// One positioned read into `out` at the absolute `offset`, leaving the file position alone:
// the count read, which may be short, and 0 at the end of the data. Calls interrupted by a
// signal are repeated.
std::expected<std::size_t, IoError> read_some_at(FileHandle file, std::uint64_t offset,
                                                 std::span<std::uint8_t> out);

// The file's length in bytes.
std::expected<std::uint64_t, IoError> file_length(FileHandle file);

}  // namespace ostrevane::dat::platform
