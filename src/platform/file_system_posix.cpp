/*
 * Implements file_system.h on POSIX with the plain path calls, reporting each failure as errno.
 * write_file takes a name from temporary_name_for, gets an exclusive new file from
 * create_new_file, then uses write_and_rename to fill, close and rename it over the target,
 * removing it on failure. Both helpers take a directory descriptor, so other POSIX code can follow
 * the same steps. Directory streams live in a unique_ptr, which closes them on every return.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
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

// A null result from opendir becomes errno's error. Otherwise the stream goes into Directory, so
// every later return closes it.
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
  // 0777 is reduced by the process umask, for example to 0755 under umask 022.
  if (::mkdir(path.c_str(), 0777) != 0) return std::unexpected(posix::last_error());
  return {};
}

namespace {

// The next number of a temporary name in this process: threads write files at once.
std::atomic<std::uint64_t> next_temporary{0};

// Writes all of `bytes` to `fd`; writes interrupted by a signal are repeated.
[[nodiscard]] SystemResult<void> write_all(int fd, std::span<const std::byte> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(posix::last_error());
    }
    // A short write moves the span on by the count taken: 10 of 16 bytes leaves 6 for the next
    // call.
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace

// fetch_add returns the value from before the increment, so concurrent callers each get a
// different number, starting at 0.
std::uint64_t posix::next_temporary_number() { return next_temporary.fetch_add(1); }

SystemResult<int> posix::create_new_file(int directory, const char* name,
                                         std::filesystem::perms permissions) {
  // O_EXCL: a new file of our own, never one (or a link) already there.
  const int fd = ::openat(directory, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          static_cast<mode_t>(permissions));
  if (fd < 0) return std::unexpected(last_error());
  return fd;
}

SystemResult<void> posix::write_and_rename(int fd, std::span<const std::byte> bytes, int directory,
                                           const char* temporary, const char* name) {
  SystemResult<void> written = write_all(fd, bytes);
  // The descriptor is closed whether or not the writes succeeded. A close error is kept only when
  // the writes gave none, so the caller sees the first cause.
  if (::close(fd) != 0 && written) written = std::unexpected(last_error());
  // rename replaces whatever is at `name`, a link included, in one step.
  if (written && ::renameat(directory, temporary, directory, name) != 0) {
    written = std::unexpected(last_error());
  }
  // A failure in writing, closing or renaming leaves the temporary file under its own name, so it
  // is unlinked here. The unlink's result is ignored so that it cannot replace the first error.
  if (!written) (void)::unlinkat(directory, temporary, 0);
  return written;
}

SystemResult<void> write_file(const std::filesystem::path& path, std::span<const std::byte> bytes,
                              std::filesystem::perms permissions) {
  // The temporary file goes in the target's own directory, so the rename never crosses file
  // systems.
  const std::filesystem::path temporary =
      path.parent_path() / temporary_name_for(path.filename().native(),
                                              static_cast<std::uint64_t>(::getpid()),
                                              posix::next_temporary_number());
  auto fd = posix::create_new_file(AT_FDCWD, temporary.c_str(), permissions);
  if (!fd) return std::unexpected(fd.error());
  return posix::write_and_rename(*fd, bytes, AT_FDCWD, temporary.c_str(), path.c_str());
}

SystemResult<void> remove_file(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) != 0) return std::unexpected(posix::last_error());
  return {};
}

SystemResult<void> remove_directory(const std::filesystem::path& path) {
  if (::rmdir(path.c_str()) != 0) return std::unexpected(posix::last_error());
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
    // readdir returns null both at the end and on error. errno is cleared first, so a nonzero
    // value afterwards marks an error.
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
  // mkdtemp replaces the trailing XXXXXX in place and creates the directory, so afterwards pattern
  // holds the created path.
  std::string pattern = (base / (std::string(prefix) + "XXXXXX")).native();
  if (::mkdtemp(pattern.data()) == nullptr) return std::unexpected(posix::last_error());
  return TemporaryDirectory(std::filesystem::path(std::move(pattern)));
}

}  // namespace ostrevane::platform
