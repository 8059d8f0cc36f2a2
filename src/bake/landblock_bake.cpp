/*
 * Bakes one landblock's scenery from the two archives. The terrain record, whose id has 0xFFFF in
 * its low half, is fetched from the cell archive first; without it the result stays empty and the
 * failure goes into caches.skipped. Building footprints then come from the landblock info record
 * (low half 0xFFFE) and portal meshes. Both the terrain and the footprints feed
 * bake_landblock_impl, whose scene and mesh lookups go through the caches shared across calls.
 */
#include "bake/landblock_bake.h"

// clang-format off: the floating-point settings hold from here on, so they come first.
#include "portable_maths/strict_floating_point.h"
// clang-format on

#include "bake/record_fetch.h"
#include "formats/cell_landblock.h"
#include "formats/landblock_info.h"
#include "scenery/footprint.h"

namespace ostrevane::bake {

std::vector<scenery::Footprint> building_footprints(const BakeInputs& inputs, BakeCaches& caches,
                                                    std::uint16_t id,
                                                    scenery::BakeObserver* observer) {
  const std::uint32_t info_id = std::uint32_t{id} << 16 | 0xFFFE;
  // A landblock without an info record simply has no buildings; one that does not read is
  // logged.
  std::vector<scenery::Footprint> footprints;
  const dat::DatFileEntry* entry = inputs.cell.find(info_id);
  if (entry == nullptr) return footprints;
  auto info = fetch_entry<formats::LandblockInfo>(inputs.cell, *entry, caches.info_bytes);
  if (!info) {
    // An unreadable info record is logged with the info id, so its low half 0xFFFE tells it apart
    // from a terrain failure logged under the same kind.
    caches.skipped.add(RecordKind::kLandblock, info_id, std::move(info).error());
    return footprints;
  }
  footprints.reserve(info->buildings.size());
  for (const formats::BuildInfo& building : info->buildings) {
    // A building whose model has no mesh in the cache is dropped without any entry in
    // caches.skipped.
    if (const auto* mesh = caches.meshes.lookup(inputs.portal, building.model_id)) {
      // The index counts kept footprints, not buildings. If building 0 has no mesh, building 1
      // gets index 0.
      const auto index = static_cast<std::uint32_t>(footprints.size());
      footprints.push_back(
          scenery::building_footprint(*mesh, building.frame, inputs.maths, observer, index));
    }
  }
  return footprints;
}

std::expected<formats::CellLandblock, std::string> fetch_terrain(const BakeInputs& inputs,
                                                                 BakeCaches& caches,
                                                                 std::uint16_t id) {
  const std::uint32_t terrain_id = std::uint32_t{id} << 16 | 0xFFFF;
  const dat::DatFileEntry* entry = inputs.cell.find(terrain_id);
  // A missing entry becomes a string error of the same type as a failed parse, so the caller
  // records both the same way.
  if (entry == nullptr)
    return std::unexpected(error_chain::display_prefixed_ids(dat::DatError::not_found(terrain_id)));
  return fetch_entry<formats::CellLandblock>(inputs.cell, *entry, caches.terrain_bytes);
}

std::vector<scenery::Placement> bake_landblock_from_archives(const BakeInputs& inputs,
                                                             BakeCaches& caches, std::uint16_t id,
                                                             bool use_slope_and_bilinear) {
  // Only the placements are kept, and no observer argument is passed.
  return bake_landblock_from_archives_with_ground(inputs, caches, id, use_slope_and_bilinear)
      .placements;
}

BakedLandblock bake_landblock_from_archives_with_ground(const BakeInputs& inputs,
                                                        BakeCaches& caches, std::uint16_t id,
                                                        bool use_slope_and_bilinear,
                                                        scenery::BakeObserver* observer) {
  // The landblock id is placed in the high half, so the terrain record is key | 0xFFFF.
  const std::uint32_t key = std::uint32_t{id} << 16;
  BakedLandblock baked;
  auto terrain = fetch_terrain(inputs, caches, id);
  if (!terrain) {
    caches.skipped.add(RecordKind::kLandblock, key | 0xFFFF, std::move(terrain).error());
    // On failure, `baked` is returned with no terrain, no buildings and no placements.
    return baked;
  }
  // The terrain is stored in `baked` first, because bake_landblock_impl reads it from there and
  // the caller receives the same object.
  baked.terrain = std::move(*terrain);
  baked.buildings = building_footprints(inputs, caches, id, observer);
  // The lambdas capture the caches by reference, so scenes and meshes loaded for one landblock are
  // reused by later lookups. The caches must therefore outlive this call.
  const auto scene_lookup = [&](std::uint32_t scene) {
    return caches.scenes.lookup(inputs.portal, scene);
  };
  const auto mesh_lookup = [&](std::uint32_t model) {
    return caches.meshes.lookup(inputs.portal, model);
  };
  // bake_landblock_impl receives the footprints computed above, so building_footprints must run
  // before it.
  baked.placements =
      scenery::bake_landblock_impl(inputs.region, *baked.terrain, key, scene_lookup, mesh_lookup,
                                   baked.buildings, use_slope_and_bilinear, inputs.maths, observer);
  return baked;
}

}  // namespace ostrevane::bake
