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
  // The holder before us may have removed the file after we opened it: a lock on a file no
  // longer at `path` locks nothing that a new opener would see. Then the file now at `path` is
  // someone else's business; report it as held.
  struct stat named {};
  if (::lstat(path.c_str(), &named) != 0 || named.st_dev != status.st_dev ||
      named.st_ino != status.st_ino) {
    (void)::close(fd);
    return std::unexpected(std::make_error_code(std::errc::resource_unavailable_try_again));
  }
  return FileLock(fd);
}

void FileLock::remove_and_release(const std::filesystem::path& path) noexcept {
  if (!held_) return;
  // Removed while still held: whoever opened it before waits on a file that is gone, and
  // try_lock tells them so.
  (void)::unlink(path.c_str());
  release();
  held_ = false;
}

void FileLock::release() noexcept {
  // Closing the only descriptor of the open file releases its lock.
  (void)::close(handle_);
}

}  // namespace ostrevane::platform
