// A file open for reading, owned: platform::File holds the system's handle and is its one owner,
// closing it when destroyed; it moves and is never copied. Reads are positioned: they neither use
// nor move the file position, so that several threads may read one File at once. One
// implementation per platform: file_posix.cpp and file_windows.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

#include "platform/system_error.h"

namespace ostrevane::platform {

// How opening treats what is not a regular file. kWaiting opens as the system does by default,
// which waits for a writer when the path is a FIFO; kNonBlocking returns at once whatever the
// path names (and never makes a terminal the controlling one), so that the caller can look at
// the kind of file it got and refuse it. The same for regular files.
enum class OpenMode { kWaiting, kNonBlocking };

class File {
 public:
  // Opens `path`, exactly as passed, for reading only (never creating it), not inherited by
  // child processes. A directory opens too; reading it fails with EISDIR.
  [[nodiscard]] static SystemResult<File> open_read_only(const std::filesystem::path& path,
                                                         OpenMode mode = OpenMode::kWaiting);

  // Opens `path` for reading only if it is a regular file: never waits, whatever the path names,
  // and refuses anything else with Refusal::kNotRegularFile.
  [[nodiscard]] static SystemResult<File> open_regular(const std::filesystem::path& path);

  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  // Moves the file position to `offset` from the start.
  [[nodiscard]] SystemResult<void> seek_to(std::uint64_t offset);

  // The file position: where seek_to put it, 0 before; reads neither use nor move it.
  [[nodiscard]] SystemResult<std::uint64_t> position() const;

  // One positioned read into `out` at the absolute `offset`: the count read, which may be
  // short, and 0 at the end of the data. Calls interrupted by a signal are repeated.
  [[nodiscard]] SystemResult<std::size_t> read_some_at(std::uint64_t offset,
                                                       std::span<std::uint8_t> out) const;

  // The file's length in bytes.
  [[nodiscard]] SystemResult<std::uint64_t> length() const;

  // Whether the open file is a regular file (not a directory, FIFO, device or socket).
  [[nodiscard]] SystemResult<bool> is_regular() const;

 private:
#ifdef _WIN32
  struct Handle;  // the system's handle, and the position seek_to set
  using NativeHandle = Handle*;
#else
  using NativeHandle = int;  // a file descriptor
#endif

  explicit File(NativeHandle handle) noexcept : handle_(handle), open_(true) {}
  static void close(NativeHandle handle) noexcept;

  NativeHandle handle_{};
  bool open_ = false;
};

}  // namespace ostrevane::platform
