/*
 * Keeps one process-wide map from each handed-out pointer to its kind, with a mutex so that any
 * thread may register, check or remove handles. A pointer counts only when found with the same
 * kind. Removal succeeds once, so a second free of the same pointer finds nothing.
 */
#include "c_api/handles.h"

#include <mutex>
#include <unordered_map>

namespace ostrevane::c_api {

namespace {

struct Registry {
  std::mutex mutex;
  std::unordered_map<const void*, HandleKind> live;
};

Registry& registry() noexcept {
  static Registry instance;
  return instance;
}

}  // namespace

void register_handle(const void* pointer, HandleKind kind) {
  Registry& r = registry();
  const std::lock_guard lock(r.mutex);
  r.live.emplace(pointer, kind);
}

bool is_handle(const void* pointer, HandleKind kind) noexcept {
  if (pointer == nullptr) return false;
  Registry& r = registry();
  const std::lock_guard lock(r.mutex);
  const auto found = r.live.find(pointer);
  return found != r.live.end() && found->second == kind;
}

bool unregister_handle(const void* pointer, HandleKind kind) noexcept {
  if (pointer == nullptr) return false;
  Registry& r = registry();
  const std::lock_guard lock(r.mutex);
  const auto found = r.live.find(pointer);
  if (found == r.live.end() || found->second != kind) return false;
  r.live.erase(found);
  return true;
}

}  // namespace ostrevane::c_api
