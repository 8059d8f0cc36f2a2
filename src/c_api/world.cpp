// Worlds opened from two paths or from two buffers, and freed.
#include <memory>
#include <span>
#include <string>

#include "bake/open_world.h"
#include "c_api/boundary.h"
#include "c_api/handles.h"

namespace ostrevane::c_api {

namespace {

// How the archives of a world opened from memory are named in errors and in manifests.
constexpr const char* kPortalInMemory = "(portal in memory)";
constexpr const char* kCellInMemory = "(cell in memory)";

// Hands `made` to the caller as a registered world.
void hand_out(std::unique_ptr<ostrevane_world> made, ostrevane_world** world) {
  // Registration comes before release: if it throws, made still owns the world and deletes it, and
  // *world stays null for the caller.
  register_handle(made.get(), HandleKind::kWorld);
  *world = made.release();
}

}  // namespace

}  // namespace ostrevane::c_api

using namespace ostrevane::c_api;

extern "C" {

ostrevane_status ostrevane_world_open(const char* portal_path, const char* cell_path,
                                      ostrevane_world** world, ostrevane_error** error) {
  constexpr const char* kFunction = "ostrevane_world_open";
  return guarded(error, [&]() -> Result<> {
    if (world == nullptr) return invalid_argument(kFunction, "world is NULL");
    *world = nullptr;
    if (portal_path == nullptr) return invalid_argument(kFunction, "portal_path is NULL");
    if (cell_path == nullptr) return invalid_argument(kFunction, "cell_path is NULL");
    auto opened = ostrevane::bake::open_named_world(portal_path, cell_path);
    // A failure to open either archive becomes ARCHIVE, carrying the chain's report as the tools
    // print it.
    if (!opened) return failure(OSTREVANE_ERROR_ARCHIVE, opened.error());
    auto made = std::make_unique<ostrevane_world>();
    // open is filled before the world is registered, so checked_world never accepts a world whose
    // open is empty.
    made->open.emplace(std::move(*opened));
    hand_out(std::move(made), world);
    return {};
  });
}

ostrevane_status ostrevane_world_open_memory(const void* portal_bytes, size_t portal_size,
                                             const void* cell_bytes, size_t cell_size,
                                             ostrevane_world** world, ostrevane_error** error) {
  constexpr const char* kFunction = "ostrevane_world_open_memory";
  return guarded(error, [&]() -> Result<> {
    if (world == nullptr) return invalid_argument(kFunction, "world is NULL");
    *world = nullptr;
    if (portal_bytes == nullptr) return invalid_argument(kFunction, "portal_bytes is NULL");
    // A null buffer is refused even when its size is zero.
    if (cell_bytes == nullptr) return invalid_argument(kFunction, "cell_bytes is NULL");
    // Copied, so that the archives read bytes the caller can no longer change or release.
    auto made = std::make_unique<ostrevane_world>();
    const auto* portal = static_cast<const std::uint8_t*>(portal_bytes);
    const auto* cell = static_cast<const std::uint8_t*>(cell_bytes);
    // A failed copy throws bad_alloc, which guarded reports as out of memory; the unique_ptr
    // releases whatever was copied.
    made->portal_bytes.assign(portal, portal + portal_size);
    made->cell_bytes.assign(cell, cell + cell_size);
    made->in_memory = true;
    // The archives read the world's own vectors, which are not touched again here and live exactly
    // as long as the world.
    auto opened = ostrevane::bake::open_named_memory_world(made->portal_bytes, kPortalInMemory,
                                                           made->cell_bytes, kCellInMemory);
    if (!opened) return failure(OSTREVANE_ERROR_ARCHIVE, opened.error());
    made->open.emplace(std::move(*opened));
    hand_out(std::move(made), world);
    return {};
  });
}

void ostrevane_world_free(ostrevane_world* world) {
  // Only a registered world is deleted; deleting it releases the opened archives and the copied
  // bytes together.
  if (unregister_handle(world, HandleKind::kWorld)) delete world;
}

}  // extern "C"
