/*
 * Owns at most one directory path, and an empty path means nothing is owned. Every move leaves its
 * source empty, so only one owner removes the directory.
 */
#include "platform/temporary_directory.h"

#include <utility>

#include "platform/file_system.h"

namespace ostrevane::platform {

TemporaryDirectory::TemporaryDirectory(TemporaryDirectory&& other) noexcept
    : path_(std::exchange(other.path_, {})) {}

TemporaryDirectory& TemporaryDirectory::operator=(TemporaryDirectory&& other) noexcept {
  if (this != &other) {
    remove();
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

TemporaryDirectory::~TemporaryDirectory() { remove(); }

std::string TemporaryDirectory::utf8() const { return utf8_from_path(path_); }

void TemporaryDirectory::remove() noexcept {
  if (path_.empty()) return;
  // remove_all with an error_code can still throw bad_alloc, which must not escape a noexcept
  // function.
  try {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  } catch (...) {
    // Out of memory while listing: the directory stays behind.
  }
  path_.clear();
}

}  // namespace ostrevane::platform
