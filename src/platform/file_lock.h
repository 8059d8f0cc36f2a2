// An advisory lock on a file, as tools take one on the directory they write so that two of them
// never write it at once. One implementation per platform: file_lock_posix.cpp (flock) and
// file_lock_windows.cpp (LockFileEx).
#pragma once

#include <filesystem>

#include "platform/system_error.h"

namespace ostrevane::platform {

// An exclusive advisory lock on a file, held while the object lives and released when it is
// destroyed or the process ends, however it ends: a crashed holder never leaves a lock behind.
// The file stays where it is.
class FileLock {
 public:
  // Opens the regular file at `path`, creating it when missing (never through a symbolic link),
  // and locks it without waiting. std::errc::resource_unavailable_try_again when another open
  // of the file, in this process or another, holds the lock; Refusal::kNotRegularFile when
  // something else is at `path`.
  [[nodiscard]] static SystemResult<FileLock> try_lock(const std::filesystem::path& path);

  // Removes the lock file at `path` (the one this lock holds) and releases the lock. A file that
  // cannot be removed (on Windows, while another process has it open) stays: a later lock takes
  // it as before. try_lock never holds a lock on a file removed from under it, so a process
  // that opened the file before it was removed cannot hold a lock beside a new file's holder.
  void remove_and_release(const std::filesystem::path& path) noexcept;

  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

 private:
#ifdef _WIN32
  using NativeHandle = void*;
#else
  using NativeHandle = int;
#endif
  explicit FileLock(NativeHandle handle) noexcept : handle_(handle), held_(true) {}
  void release() noexcept;

  NativeHandle handle_{};
  bool held_ = false;
};

}  // namespace ostrevane::platform
