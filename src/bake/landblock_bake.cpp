#include "bake/landblock_bake.h"

#include "bake/record_fetch.h"
#include "formats/cell_landblock.h"
#include "formats/landblock_info.h"
#include "scenery/footprint.h"

namespace ostrevane::bake {

std::vector<scenery::Placement> bake_landblock(const BakeInputs& inputs, BakeCaches& caches,
                                               std::uint16_t id, bool use_slope_and_bilinear) {
  const std::uint32_t key = std::uint32_t{id} << 16;
  auto terrain = fetch_record<formats::CellLandblock>(inputs.cell, key | 0xFFFF);
  if (!terrain) {
    caches.skipped.add(RecordKind::kLandblock, key | 0xFFFF, std::move(terrain).error());
    return {};
  }

  // A landblock without an info record simply has no buildings; one that does not read is
  // logged.
  std::vector<scenery::Footprint> footprints;
  if (const dat::DatFileEntry* entry = inputs.cell.find(key | 0xFFFE)) {
    auto info = fetch_entry<formats::LandblockInfo>(inputs.cell, *entry);
    if (!info) {
      caches.skipped.add(RecordKind::kLandblock, key | 0xFFFE, std::move(info).error());
    } else {
      footprints.reserve(info->buildings.size());
      for (const formats::BuildInfo& building : info->buildings) {
        if (const auto* mesh = caches.meshes.lookup(inputs.portal, building.model_id)) {
          footprints.push_back(scenery::building_footprint(*mesh, building.frame, inputs.maths));
        }
      }
    }
  }

  const auto scene_lookup = [&](std::uint32_t scene) {
    return caches.scenes.lookup(inputs.portal, scene);
  };
  const auto mesh_lookup = [&](std::uint32_t model) {
    return caches.meshes.lookup(inputs.portal, model);
  };
  return scenery::bake_landblock_impl(inputs.region, *terrain, key, scene_lookup, mesh_lookup,
                                      footprints, use_slope_and_bilinear, inputs.maths);
}

}  // namespace ostrevane::bake
