// A private scratch directory: made new in the system's temporary directory, readable and
// writable by the user alone where the system allows, and removed with everything in it when its
// owner goes. One implementation of the making per platform, in file_system_posix.cpp and
// file_system_windows.cpp.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/system_error.h"

namespace ostrevane::platform {

class TemporaryDirectory {
 public:
  // A new directory named `prefix` and six random characters (mode 0700 on POSIX).
  [[nodiscard]] static SystemResult<TemporaryDirectory> create(std::string_view prefix);

  TemporaryDirectory(TemporaryDirectory&& other) noexcept;
  TemporaryDirectory& operator=(TemporaryDirectory&& other) noexcept;
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  // Removes the directory and everything in it; links inside are removed, not followed. Errors
  // are of no use at that point and are dropped.
  ~TemporaryDirectory();

  const std::filesystem::path& path() const noexcept { return path_; }
  // The path as UTF-8 text, as the tools hold paths.
  std::string utf8() const;

 private:
  explicit TemporaryDirectory(std::filesystem::path path) noexcept : path_(std::move(path)) {}
  void remove() noexcept;

  std::filesystem::path path_;
};

}  // namespace ostrevane::platform
