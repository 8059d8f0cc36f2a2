/*
 * POSIX versions of the platform file calls. Each wraps one system call and turns a failure into
 * an IoError built from errno, so callers get the same error type as on Windows. An offset that
 * off_t cannot hold is handled before any cast is made.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "dat/platform_file.h"

namespace ostrevane::dat::platform {

std::expected<FileHandle, IoError> open_read_only(const std::filesystem::path& path) {
  // O_CLOEXEC keeps the descriptor out of child processes. Without O_CREAT, a missing path fails
  // with ENOENT instead of being created.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(IoError::from_errno(errno));
  return fd;
}

void close_file(FileHandle file) noexcept { (void)::close(file); }

std::expected<void, IoError> seek_to(FileHandle file, std::uint64_t offset) {
  // Casting a larger offset to the signed off_t could make it negative, so it is turned away as
  // EINVAL first.
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
    return std::unexpected(IoError::from_errno(EINVAL));
  }
  if (::lseek(file, static_cast<off_t>(offset), SEEK_SET) < 0) {
    return std::unexpected(IoError::from_errno(errno));
  }
  return {};
}

std::expected<std::uint64_t, IoError> current_position(FileHandle file) {
  const off_t position = ::lseek(file, 0, SEEK_CUR);
  if (position < 0) return std::unexpected(IoError::from_errno(errno));
  return static_cast<std::uint64_t>(position);
}

std::expected<std::size_t, IoError> read_some_at(FileHandle file, std::uint64_t offset,
                                                 std::span<std::uint8_t> out) {
  // An offset the system cannot address lies past the end of any file.
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return 0;
  for (;;) {
    const ssize_t n = ::pread(file, out.data(), out.size(), static_cast<off_t>(offset));
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return std::unexpected(IoError::from_errno(errno));
  }
}

std::expected<std::uint64_t, IoError> file_length(FileHandle file) {
  struct stat status {};
  if (::fstat(file, &status) != 0) return std::unexpected(IoError::from_errno(errno));
  return static_cast<std::uint64_t>(status.st_size);
}

}  // namespace ostrevane::dat::platform
