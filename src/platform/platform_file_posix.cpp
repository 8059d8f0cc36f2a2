/*
 * Wraps a POSIX file descriptor in the layer's file calls, each returning its result or the
 * failing call's errno as a generic_category code. Reads use pread at an explicit offset, which
 * leaves the descriptor's own position alone, so current_position reports only what seek_to or
 * another lseek set. Offsets are unsigned 64-bit and are checked against off_t before every cast.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "platform/platform_file.h"

namespace ostrevane::platform {

namespace {

// Reads errno, so it must run straight after the failing call, before anything else can change it.
std::error_code last_error() { return {errno, std::generic_category()}; }

}  // namespace

std::expected<FileHandle, std::error_code> open_read_only(const std::filesystem::path& path,
                                                          OpenMode mode) {
  int flags = O_RDONLY | O_CLOEXEC;
  // O_NONBLOCK: opening a FIFO without a writer would otherwise wait for one.
  if (mode == OpenMode::kNonBlocking) flags |= O_NONBLOCK | O_NOCTTY;
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) return std::unexpected(last_error());
  return fd;
}

void close_file(FileHandle file) noexcept { (void)::close(file); }

std::expected<void, std::error_code> seek_to(FileHandle file, std::uint64_t offset) {
  // Past off_t's maximum the cast would turn negative, so such an offset is refused as
  // invalid_argument.
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
    return std::unexpected(std::make_error_code(std::errc::invalid_argument));
  }
  if (::lseek(file, static_cast<off_t>(offset), SEEK_SET) < 0) {
    return std::unexpected(last_error());
  }
  return {};
}

std::expected<std::uint64_t, std::error_code> current_position(FileHandle file) {
  const off_t position = ::lseek(file, 0, SEEK_CUR);
  if (position < 0) return std::unexpected(last_error());
  return static_cast<std::uint64_t>(position);
}

std::expected<std::size_t, std::error_code> read_some_at(FileHandle file, std::uint64_t offset,
                                                         std::span<std::uint8_t> out) {
  // An offset the system cannot address lies past the end of any file.
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return 0;
  for (;;) {
    const ssize_t n = ::pread(file, out.data(), out.size(), static_cast<off_t>(offset));
    if (n >= 0) return static_cast<std::size_t>(n);
    // A signal arriving before any byte is read is retried; a short count, or 0 at the end, is
    // returned as it is.
    if (errno != EINTR) return std::unexpected(last_error());
  }
}

std::expected<std::uint64_t, std::error_code> file_length(FileHandle file) {
  struct stat status {};
  if (::fstat(file, &status) != 0) return std::unexpected(last_error());
  return static_cast<std::uint64_t>(status.st_size);
}

std::expected<bool, std::error_code> is_regular_file(FileHandle file) {
  struct stat status {};
  if (::fstat(file, &status) != 0) return std::unexpected(last_error());
  return S_ISREG(status.st_mode);
}

}  // namespace ostrevane::platform
