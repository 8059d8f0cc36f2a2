// A directory held open for writing files into it by name, each the way write_file writes one: a
// new file under a temporary name (temporary_name_for), renamed over the name when whole, so that
// the name holds the old file or the whole new one, never a part, and never a link written
// through. A bake writes tens of thousands of files this way. On POSIX the directory is opened
// once and each file is created and renamed relative to it, so that no file costs a walk of the
// directory's path, and the process's id is read once. On Windows it holds the path. One
// implementation per platform: directory_writer_posix.cpp and directory_writer_windows.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <utility>

#include "platform/system_error.h"

namespace ostrevane::platform {

class DirectoryWriter {
 public:
  // Opens the directory `path` (symbolic links followed). ENOTDIR when it is not a directory.
  [[nodiscard]] static SystemResult<DirectoryWriter> open(const std::filesystem::path& path);

  DirectoryWriter(DirectoryWriter&& other) noexcept;
  DirectoryWriter& operator=(DirectoryWriter&& other) noexcept;
  DirectoryWriter(const DirectoryWriter&) = delete;
  DirectoryWriter& operator=(const DirectoryWriter&) = delete;
  ~DirectoryWriter();

  // Writes `bytes` whole as the file `name` of the directory, as write_file does: `permissions`
  // less the umask on POSIX, EISDIR when `name` is a directory, the temporary file removed on
  // failure. `name` is one component, without a separator. Several threads may write at once.
  [[nodiscard]] SystemResult<void> write_file(std::string_view name,
                                              std::span<const std::byte> bytes,
                                              std::filesystem::perms permissions) const;

 private:
#ifdef _WIN32
  explicit DirectoryWriter(std::filesystem::path path) noexcept : path_(std::move(path)) {}
  std::filesystem::path path_;
#else
  DirectoryWriter(int fd, std::uint64_t process) noexcept : fd_(fd), process_(process) {}
  int fd_ = -1;  // the directory's descriptor; -1 once moved from
  std::uint64_t process_ = 0;
#endif
};

}  // namespace ostrevane::platform
