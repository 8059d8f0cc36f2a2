#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_lock.h"
#include "platform/internal/posix_support.h"

namespace ostrevane::platform {

SystemResult<FileLock> FileLock::try_lock(const std::filesystem::path& path) {
  // O_NOFOLLOW: a link at the lock's name is refused, not followed; O_NONBLOCK: a FIFO there
  // never waits.
  const int fd =
      ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0666);
  if (fd < 0) return std::unexpected(posix::last_error());
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    const SystemError error =
        S_ISREG(status.st_mode) ? posix::last_error() : make_error_code(Refusal::kNotRegularFile);
    (void)::close(fd);
    return std::unexpected(error);
  }
  // flock: released by the system when the process ends, however it ends.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const SystemError error = errno == EWOULDBLOCK
                                  ? std::make_error_code(std::errc::resource_unavailable_try_again)
                                  : posix::last_error();
    (void)::close(fd);
    return std::unexpected(error);
  }
  return FileLock(fd);
}

void FileLock::release() noexcept {
  // Closing the only descriptor of the open file releases its lock.
  (void)::close(handle_);
}

}  // namespace ostrevane::platform
