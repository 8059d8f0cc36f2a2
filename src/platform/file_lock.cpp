/*
 * Ownership of a FileLock's handle moves with held_: only the object whose held_ is true releases
 * it, once, when assigned over or destroyed.
 */
#include "platform/file_lock.h"

#include <utility>

namespace ostrevane::platform {

FileLock::FileLock(FileLock&& other) noexcept
    : handle_(other.handle_), held_(std::exchange(other.held_, false)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    if (held_) release();
    handle_ = other.handle_;
    held_ = std::exchange(other.held_, false);
  }
  return *this;
}

FileLock::~FileLock() {
  if (held_) release();
}

}  // namespace ostrevane::platform
