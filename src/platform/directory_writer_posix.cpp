/*
 * The POSIX DirectoryWriter opens one directory descriptor and creates and renames every temporary
 * file relative to it through the posix_support helpers.
 */
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "platform/directory_writer.h"
#include "platform/file_system.h"
#include "platform/internal/posix_support.h"

namespace ostrevane::platform {

namespace {

// Temporary names taken by another process that shares this one's id: a child forked after the
// directory was opened. Each taken name costs one more try with the next number.
constexpr int kTemporaryTries = 16;

}  // namespace

SystemResult<DirectoryWriter> DirectoryWriter::open(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(posix::last_error());
  // getpid is read once and reused for every temporary name; a child forked later keeps this
  // number, which write_file's retries allow for.
  return DirectoryWriter(fd, static_cast<std::uint64_t>(::getpid()));
}

DirectoryWriter::DirectoryWriter(DirectoryWriter&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), process_(other.process_) {}

DirectoryWriter& DirectoryWriter::operator=(DirectoryWriter&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    process_ = other.process_;
  }
  return *this;
}

DirectoryWriter::~DirectoryWriter() {
  if (fd_ >= 0) ::close(fd_);
}

SystemResult<void> DirectoryWriter::write_file(std::string_view name,
                                               std::span<const std::byte> bytes,
                                               std::filesystem::perms permissions) const {
  const std::string target(name);
  for (int attempt = 0;; ++attempt) {
    const std::string temporary =
        temporary_name_for(name, process_, posix::next_temporary_number());
    auto fd = posix::create_new_file(fd_, temporary.c_str(), permissions);
    if (!fd) {
      // A taken name costs one more try with a fresh number. On the 16th collision (attempt 15)
      // file_exists is returned.
      if (fd.error() == std::errc::file_exists && attempt + 1 < kTemporaryTries) continue;
      return std::unexpected(fd.error());
    }
    // Once the temporary exists, writing, renaming over `target` and any failure are left to
    // write_and_rename, with both names relative to fd_.
    return posix::write_and_rename(*fd, bytes, fd_, temporary.c_str(), target.c_str());
  }
}

}  // namespace ostrevane::platform
