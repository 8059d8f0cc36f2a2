// One landblock of the archives baked: its terrain and buildings fetched from the cell archive,
// the buildings' footprints made from their models, and the scenery placed on it by the pure
// landblock bake (scenery/bake_landblock.h). Every tool that bakes goes through here.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "bake/last_fetched.h"
#include "bake/mesh_cache.h"
#include "bake/scene_cache.h"
#include "bake/skip_log.h"
#include "dat/dat_database.h"
#include "formats/cell_landblock.h"
#include "formats/region.h"
#include "scenery/bake_landblock.h"
#include "scenery/footprint.h"
#include "scenery/maths_library.h"

namespace ostrevane::bake {

// What a bake reads: both archives and the parsed region, only ever read, and the maths that
// computes the turns and the scale draws (the platform's C library unless asked otherwise).
struct BakeInputs {
  const formats::Region& region;
  const dat::DatDatabase& portal;
  const dat::DatDatabase& cell;
  const scenery::MathsLibrary& maths = scenery::system_maths();
};

// The caches one bake run works with, and the records they could not read. One set serves
// landblock after landblock on one thread; results never depend on what the caches hold.
class BakeCaches {
 public:
  BakeCaches() : scenes(&skipped), meshes(&skipped) {}
  BakeCaches(const BakeCaches&) = delete;
  BakeCaches& operator=(const BakeCaches&) = delete;

  SkipLog skipped;
  SceneCache scenes;
  MeshCache meshes;
  // The cell archive's files fetched last, by kind: landblocks that share one stored terrain or
  // info blob fetch (and decompress) it once.
  LastFetched terrain_bytes;
  LastFetched info_bytes;
};

// The terrain record of landblock `id` (file 0xXXYYFFFF) through the caches, or why it cannot be
// had: missing, unreadable or not parsing. Nothing is logged.
[[nodiscard]] std::expected<formats::CellLandblock, std::string> fetch_terrain(
    const BakeInputs& inputs, BakeCaches& caches, std::uint16_t id);

// The footprints of landblock `id`'s buildings, as the bake keeps scenery off them: none without
// a landblock info record, and none for a building whose model yields no mesh. An info record
// that does not read is logged in the caches' skip log.
std::vector<scenery::Footprint> building_footprints(const BakeInputs& inputs, BakeCaches& caches,
                                                    std::uint16_t id,
                                                    scenery::BakeObserver* observer = nullptr);

// The placements of landblock `id` (0xXXYY) in placement order: its terrain and buildings
// fetched from the archives, the buildings' footprints made from their models, and the scenery
// placed by scenery::bake_landblock_impl, every scene and model read through the caches. Never
// fails: a landblock whose terrain record is missing or unreadable has none, one without a
// readable landblock info has no building footprints, and a building whose model yields no mesh
// has no footprint. What could not be read is logged in the caches' skip log. The tools bake
// without the slope limits and with the terrain triangles' heights; `use_slope_and_bilinear`
// selects the other mode.
std::vector<scenery::Placement> bake_landblock_from_archives(const BakeInputs& inputs,
                                                             BakeCaches& caches, std::uint16_t id,
                                                             bool use_slope_and_bilinear = false);

// A landblock's bake with the ground it was made on: the terrain, when its record read, and the
// buildings' footprints. The placements are those of bake_landblock_from_archives. `observer`,
// when given, is told every step of the buildings' footprints and of the scenery bake
// (scenery/bake_observer.h), in order.
struct BakedLandblock {
  std::optional<formats::CellLandblock> terrain;
  std::vector<scenery::Footprint> buildings;
  std::vector<scenery::Placement> placements;
};
BakedLandblock bake_landblock_from_archives_with_ground(const BakeInputs& inputs,
                                                        BakeCaches& caches, std::uint16_t id,
                                                        bool use_slope_and_bilinear = false,
                                                        scenery::BakeObserver* observer = nullptr);

}  // namespace ostrevane::bake
