// One landblock baked into an array of placements, a placement written as its line, and what
// they allocate freed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bake/archive_contents.h"
#include "bake/landblock_bake.h"
#include "c_api/boundary.h"
#include "c_api/handles.h"
#include "c_api/options.h"
#include "landblock_files/placement_line.h"

namespace ostrevane::c_api {

namespace {

// The C structure holds the members of the library's placement, in its order, as binary32.
static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == 4);
// These checks pin the C structure to 48 bytes: the coordinates start at offset 4, scale is at 32
// and the source index at 44. A change to the header's layout therefore fails to compile instead
// of shifting fields for C callers.
static_assert(sizeof(ostrevane_placement) == 48);
static_assert(offsetof(ostrevane_placement, x) == 4);
static_assert(offsetof(ostrevane_placement, scale) == 32);
static_assert(offsetof(ostrevane_placement, source_obj_idx) == 44);

// Aggregate initialisation goes by member order, so this list must follow both structures; the
// asserts above pin only the C side.
ostrevane_placement to_c(const scenery::Placement& p) {
  return {p.obj_id,
          p.x,
          p.y,
          p.z,
          p.qw,
          p.qx,
          p.qy,
          p.qz,
          p.scale,
          p.source_cell_x,
          p.source_cell_y,
          p.source_obj_idx};
}

// The inverse of to_c, so that a placement a C caller holds can be written with the library's own
// line writer.
scenery::Placement from_c(const ostrevane_placement& p) {
  return {p.obj_id,
          p.x,
          p.y,
          p.z,
          p.qw,
          p.qx,
          p.qy,
          p.qz,
          p.scale,
          p.source_cell_x,
          p.source_cell_y,
          p.source_obj_idx};
}

// The placements as a malloc'd array registered as a placements handle; null for none.
ostrevane_placement* new_placements(const std::vector<scenery::Placement>& placements) {
  // An empty bake hands out null with a count of zero; ostrevane_placements_free accepts that null
  // and finds nothing to free.
  if (placements.empty()) return nullptr;
  auto* array = static_cast<ostrevane_placement*>(
      std::malloc(placements.size() * sizeof(ostrevane_placement)));
  if (array == nullptr) throw std::bad_alloc();
  for (std::size_t i = 0; i < placements.size(); ++i) array[i] = to_c(placements[i]);
  try {
    // Registration can throw, so the array is freed first and the bad_alloc leaves nothing
    // allocated.
    register_handle(array, HandleKind::kPlacements);
  } catch (...) {
    std::free(array);
    throw;
  }
  return array;
}

}  // namespace

}  // namespace ostrevane::c_api

using namespace ostrevane::c_api;

extern "C" {

ostrevane_status ostrevane_bake_landblock(const ostrevane_world* world, uint32_t landblock_id,
                                          ostrevane_maths maths, ostrevane_placement** placements,
                                          size_t* count, ostrevane_error** error) {
  constexpr const char* kFunction = "ostrevane_bake_landblock";
  return guarded(error, [&]() -> Result<> {
    // The outputs are cleared before the later checks run, so every refusal after this leaves the
    // caller with null and zero.
    if (placements == nullptr) return invalid_argument(kFunction, "placements is NULL");
    *placements = nullptr;
    if (count == nullptr) return invalid_argument(kFunction, "count is NULL");
    *count = 0;
    auto checked = checked_world(kFunction, world);
    if (!checked) return std::unexpected(std::move(checked).error());
    auto id = landblock_id_argument(kFunction, "landblock_id", landblock_id);
    if (!id) return std::unexpected(std::move(id).error());
    auto library = maths_argument(kFunction, maths);
    if (!library) return std::unexpected(std::move(library).error());

    // checked_world accepts only registered worlds, and both open functions emplace open before
    // registering, so the optional holds a value here.
    const ostrevane::bake::OpenWorld& open = *(*checked)->open;
    // A one-element list of ids; when the cell archive check fails for this landblock, the result
    // is NOT_FOUND before any baking starts.
    const std::uint16_t ids[] = {*id};
    if (auto terrain = ostrevane::bake::check_cell_archive(open.cell, open.cell_path, ids);
        !terrain) {
      return failure(OSTREVANE_ERROR_NOT_FOUND, terrain.error());
    }
    // Caches of this call's own: several threads may bake through one world.
    auto caches = std::make_unique<ostrevane::bake::BakeCaches>();
    const ostrevane::bake::BakeInputs inputs{open.region, open.portal, open.cell, **library};
    const std::vector<ostrevane::scenery::Placement> baked =
        ostrevane::bake::bake_landblock_from_archives(inputs, *caches, *id);
    *placements = new_placements(baked);
    *count = baked.size();
    return {};
  });
}

void ostrevane_placements_free(ostrevane_placement* placements) {
  // Only a registered array is freed, so null, a second free or a pointer from elsewhere is
  // ignored.
  if (unregister_handle(placements, HandleKind::kPlacements)) std::free(placements);
}

ostrevane_status ostrevane_format_line(const ostrevane_placement* placement,
                                       ostrevane_float_form floats, char** line,
                                       ostrevane_error** error) {
  constexpr const char* kFunction = "ostrevane_format_line";
  return guarded(error, [&]() -> Result<> {
    // line is cleared before placement is checked, so a null placement still leaves *line null.
    if (line == nullptr) return invalid_argument(kFunction, "line is NULL");
    *line = nullptr;
    if (placement == nullptr) return invalid_argument(kFunction, "placement is NULL");
    auto form = float_form_argument(kFunction, floats);
    if (!form) return std::unexpected(std::move(form).error());
    *line = new_string(ostrevane::landblock_files::placement_line(from_c(*placement), *form));
    return {};
  });
}

void ostrevane_string_free(char* text) {
  if (unregister_handle(text, HandleKind::kString)) std::free(text);
}

}  // extern "C"
