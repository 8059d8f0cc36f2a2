// The operating system's calls on an open file, and nothing else: opening a file read-only,
// moving and querying its position (the header's start), one positioned read, its length, its
// kind, closing it. One implementation per platform: platform_file_posix.cpp and
// platform_file_windows.cpp. Everything above this header is portable.
//
// Errors are the C library's error numbers (std::generic_category): on Windows the system's
// error is mapped to the nearest one, so that callers and their messages know one set of causes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <system_error>

namespace ostrevane::platform {

#ifdef _WIN32
struct WindowsFile;  // the system's handle, and the position seek_to set
using FileHandle = WindowsFile*;
#else
using FileHandle = int;  // a file descriptor
#endif

// How opening treats what is not a regular file. kWaiting opens as the system does by default,
// which waits for a writer when the path is a FIFO; kNonBlocking returns at once whatever the
// path names (and never makes a terminal the controlling one), so that the caller can look at
// the kind of file it got and refuse it. The same for regular files.
enum class OpenMode { kWaiting, kNonBlocking };

// Opens `path`, exactly as passed, for reading only (never creating it), not inherited by child
// processes. A directory opens too; reading it fails with EISDIR.
std::expected<FileHandle, std::error_code> open_read_only(const std::filesystem::path& path,
                                                          OpenMode mode = OpenMode::kWaiting);

// Closes a handle from open_read_only; errors are of no use at that point and are dropped.
void close_file(FileHandle file) noexcept;

// Moves the file position to `offset` from the start.
std::expected<void, std::error_code> seek_to(FileHandle file, std::uint64_t offset);

// The file position: where seek_to put it, 0 before; reads neither use nor move it.
std::expected<std::uint64_t, std::error_code> current_position(FileHandle file);

// One positioned read into `out` at the absolute `offset`, leaving the file position alone:
// the count read, which may be short, and 0 at the end of the data. Calls interrupted by a
// signal are repeated.
std::expected<std::size_t, std::error_code> read_some_at(FileHandle file, std::uint64_t offset,
                                                         std::span<std::uint8_t> out);

// The file's length in bytes.
std::expected<std::uint64_t, std::error_code> file_length(FileHandle file);

// Whether the open file is a regular file (not a directory, FIFO, device or socket).
std::expected<bool, std::error_code> is_regular_file(FileHandle file);

}  // namespace ostrevane::platform
