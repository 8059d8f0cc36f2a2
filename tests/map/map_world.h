// A small world for the map's tests, built with the project's writer: two landblocks side by
// side, 0x1010 and 0x1110, whose terrain rises from west to east. One scene puts a bush on every
// vertex; landblock 0x1010 has a road cell and a building at known places.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "area/area.h"
#include "bake/landblock_bake.h"
#include "dat/dat_database.h"
#include "formats/cell_landblock.h"
#include "formats/landblock_info.h"
#include "formats/region.h"
#include "formats/scene.h"
#include "write/archive_writer.h"
#include "write/gfx_obj_encoder.h"
#include "write/landblock_encoder.h"
#include "write/model_builders.h"
#include "write/region_encoder.h"
#include "write/scene_encoder.h"

namespace ostrevane::map::testing {

inline constexpr std::uint16_t kWest = 0x1010;
inline constexpr std::uint16_t kEast = 0x1110;
inline constexpr area::Rectangle kArea{kWest, kEast};

inline constexpr std::uint32_t kBushId = 0x01000001;
inline constexpr std::uint32_t kHouseId = 0x01000002;
inline constexpr std::uint32_t kSceneId = 0x12000001;

// The road cell of landblock 0x1010: the cell whose corner vertex is (2, 2), local 48 to 72 on
// both axes.
inline constexpr std::size_t kRoadVertex = 2 * 9 + 2;
// The building of landblock 0x1010: 20 × 12 units centred on (132, 132), between the bushes.
inline constexpr float kHouseX = 132.0f;
inline constexpr float kHouseY = 132.0f;
inline constexpr float kHouseHalfWidth = 10.0f;
inline constexpr float kHouseHalfDepth = 6.0f;

inline formats::Region map_region() {
  formats::Region region;
  region.id = 0x13000000;
  region.name = "Map test";
  for (std::size_t i = 0; i < region.land_height_table.size(); ++i) {
    region.land_height_table[i] = static_cast<float>(i) * 2.0f;
  }
  region.section_mask = formats::Region::kSceneBit;
  region.scene_desc = formats::SceneDesc{{formats::SceneType{0, {kSceneId}}}};
  formats::TerrainType type;
  type.name = "Grass";
  type.scene_type_indices = {0};
  region.terrain_desc.terrain_types = {type};
  return region;
}

// A bush on every vertex: frequency above 1, no displacement, turn or scale.
inline std::vector<std::uint8_t> bush_scene() {
  formats::Scene scene;
  scene.id = kSceneId;
  formats::ObjectDesc bush;
  bush.object_id = kBushId;
  bush.frequency = 2.0f;
  bush.min_scale = 1.0f;
  bush.max_scale = 1.0f;
  scene.objects = {bush};
  return write::encode_scene(scene);
}

inline std::vector<std::uint8_t> box_mesh(std::uint32_t id, float half_x, float half_y) {
  write::GfxObjBuilder builder(id);
  for (float x : {-half_x, half_x}) {
    for (float y : {-half_y, half_y}) builder.add_vertex({x, y, 0.0f});
  }
  return write::encode_gfx_obj(builder.build());
}

// Heights rise by one table step per vertex eastwards, across both landblocks.
inline formats::CellLandblock map_terrain(std::uint16_t id) {
  formats::CellLandblock block;
  block.id = std::uint32_t{id} << 16 | 0xFFFF;
  const std::size_t first_column = id == kWest ? 0 : 8;
  for (std::size_t vx = 0; vx < 9; ++vx) {
    for (std::size_t vy = 0; vy < 9; ++vy) {
      block.height[vx * 9 + vy] = static_cast<std::uint8_t>(10 * (first_column + vx));
    }
  }
  if (id == kWest) block.terrain[kRoadVertex] = 0x0001;
  return block;
}

inline formats::LandblockInfo house_info() {
  formats::LandblockInfo info;
  info.id = std::uint32_t{kWest} << 16 | 0xFFFE;
  formats::BuildInfo house;
  house.model_id = kHouseId;
  house.frame.origin = {kHouseX, kHouseY, 0.0f};
  info.buildings = {house};
  return info;
}

struct MapWorld {
  std::vector<std::uint8_t> portal_bytes;
  std::vector<std::uint8_t> cell_bytes;
  std::optional<dat::DatDatabase> portal;
  std::optional<dat::DatDatabase> cell;
  formats::Region region = map_region();

  bake::BakeInputs inputs() const { return {region, *portal, *cell}; }
};

inline std::vector<std::uint8_t> map_portal_archive() {
  return write::write_archive({{0x13000000, write::encode_region(map_region())},
                               {kSceneId, bush_scene()},
                               {kBushId, box_mesh(kBushId, 0.25f, 0.25f)},
                               {kHouseId, box_mesh(kHouseId, kHouseHalfWidth, kHouseHalfDepth)}})
      .bytes;
}

inline std::vector<std::uint8_t> map_cell_archive() {
  return write::write_archive(
             {{std::uint32_t{kWest} << 16 | 0xFFFF,
               write::encode_cell_landblock(map_terrain(kWest))},
              {std::uint32_t{kWest} << 16 | 0xFFFE, write::encode_landblock_info(house_info())},
              {std::uint32_t{kEast} << 16 | 0xFFFF,
               write::encode_cell_landblock(map_terrain(kEast))}})
      .bytes;
}

// Opens the archives from memory; the world must not move once opened (the databases borrow its
// bytes), so it is made in place.
inline std::unique_ptr<MapWorld> make_map_world() {
  auto world = std::make_unique<MapWorld>();
  world->portal_bytes = map_portal_archive();
  world->cell_bytes = map_cell_archive();
  world->portal.emplace(*dat::DatDatabase::open_memory(world->portal_bytes));
  world->cell.emplace(*dat::DatDatabase::open_memory(world->cell_bytes));
  return world;
}

}  // namespace ostrevane::map::testing
