/*
 * Implements File on POSIX over a plain descriptor: open_read_only yields the descriptor that File
 * wraps, and File::close releases it. Reads use pread, so they never move the descriptor's offset,
 * and position reports the offset that seek_to left there. length and is_regular ask fstat about
 * the open descriptor, not the path, so they describe the file actually opened.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>

#include "platform/file.h"
#include "platform/internal/posix_support.h"

namespace ostrevane::platform {

SystemResult<File> File::open_read_only(const std::filesystem::path& path, OpenMode mode) {
  int flags = O_RDONLY | O_CLOEXEC;
  // O_NONBLOCK: opening a FIFO without a writer would otherwise wait for one.
  if (mode == OpenMode::kNonBlocking) flags |= O_NONBLOCK | O_NOCTTY;
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) return std::unexpected(posix::last_error());
  return File(fd);
}

void File::close(NativeHandle handle) noexcept { (void)::close(handle); }

SystemResult<void> File::seek_to(std::uint64_t offset) {
  // off_t is signed, so an offset above its maximum (2^63 with a 64-bit off_t) would turn negative
  // in the cast; it is refused before that.
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
    return std::unexpected(std::make_error_code(std::errc::invalid_argument));
  }
  if (::lseek(handle_, static_cast<off_t>(offset), SEEK_SET) < 0) {
    return std::unexpected(posix::last_error());
  }
  return {};
}

SystemResult<std::uint64_t> File::position() const {
  const off_t position = ::lseek(handle_, 0, SEEK_CUR);
  if (position < 0) return std::unexpected(posix::last_error());
  return static_cast<std::uint64_t>(position);
}

SystemResult<std::size_t> File::read_some_at(std::uint64_t offset,
                                             std::span<std::uint8_t> out) const {
  // An offset the system cannot address lies past the end of any file.
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return 0;
  for (;;) {
    const ssize_t n = ::pread(handle_, out.data(), out.size(), static_cast<off_t>(offset));
    if (n >= 0) return static_cast<std::size_t>(n);
    // EINTR means a signal came before any byte was read, so the same read is tried again; any
    // other errno ends the read.
    if (errno != EINTR) return std::unexpected(posix::last_error());
  }
}

SystemResult<std::uint64_t> File::length() const {
  struct stat status {};
  if (::fstat(handle_, &status) != 0) return std::unexpected(posix::last_error());
  return static_cast<std::uint64_t>(status.st_size);
}

SystemResult<bool> File::is_regular() const {
  struct stat status {};
  if (::fstat(handle_, &status) != 0) return std::unexpected(posix::last_error());
  return S_ISREG(status.st_mode);
}

}  // namespace ostrevane::platform
