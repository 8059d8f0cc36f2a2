// What the C interface's opaque handles hold, and the registry of everything the library has
// handed out: a pointer is used or freed only when the registry holds it as that kind, so that a
// NULL, freed or foreign pointer is refused instead of followed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bake/open_world.h"
#include "ostrevane/ostrevane.h"

struct ostrevane_error {
  ostrevane_status status = OSTREVANE_OK;
  std::string message;
};

struct ostrevane_world {
  // The copies of the archives' bytes of a world opened from memory, which its archives read.
  std::vector<std::uint8_t> portal_bytes;
  std::vector<std::uint8_t> cell_bytes;
  bool in_memory = false;
  std::optional<ostrevane::bake::OpenWorld> open;
};

namespace ostrevane::c_api {

enum class HandleKind { kWorld, kError, kPlacements, kString };

// Adds `pointer` as a live handle of `kind`. May throw std::bad_alloc.
void register_handle(const void* pointer, HandleKind kind);

// Whether `pointer` is a live handle of `kind`.
[[nodiscard]] bool is_handle(const void* pointer, HandleKind kind) noexcept;

// Removes `pointer` when it is a live handle of `kind`; whether it was.
[[nodiscard]] bool unregister_handle(const void* pointer, HandleKind kind) noexcept;

}  // namespace ostrevane::c_api
