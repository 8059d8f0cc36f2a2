/*
 * Opens regular files and moves File objects; the open_ flag decides which object closes the
 * handle.
 */
#include "platform/file.h"

#include <utility>

namespace ostrevane::platform {

SystemResult<File> File::open_regular(const std::filesystem::path& path) {
  // Non-blocking, so a FIFO at `path` returns at once and is then refused as not regular instead
  // of waiting.
  auto file = open_read_only(path, OpenMode::kNonBlocking);
  if (!file) return file;
  auto regular = file->is_regular();
  if (!regular) return std::unexpected(regular.error());
  if (!*regular) return std::unexpected(make_error_code(Refusal::kNotRegularFile));
  return file;
}

File::File(File&& other) noexcept
    : handle_(other.handle_), open_(std::exchange(other.open_, false)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (open_) close(handle_);
    handle_ = other.handle_;
    open_ = std::exchange(other.open_, false);
  }
  return *this;
}

File::~File() {
  if (open_) close(handle_);
}

}  // namespace ostrevane::platform
