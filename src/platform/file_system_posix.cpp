#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/file_system.h"
#include "platform/internal/posix_support.h"
#include "platform/temporary_directory.h"

namespace ostrevane::platform {

namespace {

struct DirectoryCloser {
  void operator()(DIR* directory) const { ::closedir(directory); }
};
using Directory = std::unique_ptr<DIR, DirectoryCloser>;

[[nodiscard]] SystemResult<Directory> open_directory(const std::filesystem::path& path) {
  DIR* directory = ::opendir(path.c_str());
  if (directory == nullptr) return std::unexpected(posix::last_error());
  return Directory(directory);
}

}  // namespace

std::filesystem::path path_from_utf8(std::string_view text) { return std::string(text); }

std::string utf8_from_path(const std::filesystem::path& path) { return path.native(); }

bool exists(const std::filesystem::path& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

bool is_directory(const std::filesystem::path& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

SystemResult<void> create_directory(const std::filesystem::path& path) {
  if (::mkdir(path.c_str(), 0777) != 0) return std::unexpected(posix::last_error());
  return {};
}

SystemResult<void> write_file(const std::filesystem::path& path, std::span<const std::byte> bytes,
                              std::filesystem::perms permissions) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                        static_cast<mode_t>(permissions));
  if (fd < 0) return std::unexpected(posix::last_error());
  std::error_code error;
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      error = posix::last_error();
      break;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  if (::close(fd) != 0 && !error) error = posix::last_error();
  if (error) return std::unexpected(error);
  return {};
}

SystemResult<void> check_directory(const std::filesystem::path& path) {
  auto directory = open_directory(path);
  if (!directory) return std::unexpected(directory.error());
  return {};
}

SystemResult<void> list_directory(const std::filesystem::path& path,
                                  const std::function<void(std::string_view name)>& visit) {
  auto directory = open_directory(path);
  if (!directory) return std::unexpected(directory.error());
  while (true) {
    errno = 0;
    const dirent* entry = ::readdir(directory->get());
    if (entry == nullptr) {
      if (errno != 0) return std::unexpected(posix::last_error());
      return {};
    }
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") visit(name);
  }
}

SystemResult<TemporaryDirectory> TemporaryDirectory::create(std::string_view prefix) {
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) return std::unexpected(error);
  std::string pattern = (base / (std::string(prefix) + "XXXXXX")).native();
  if (::mkdtemp(pattern.data()) == nullptr) return std::unexpected(posix::last_error());
  return TemporaryDirectory(std::filesystem::path(std::move(pattern)));
}

}  // namespace ostrevane::platform
