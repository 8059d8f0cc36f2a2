// One record of each kind that can be shown, built in code with the writer, and what its JSON
// must hold: shared by the library's tests and the tool's.
#pragma once

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "formats/cell_landblock.h"
#include "formats/landblock_info.h"
#include "formats/region.h"
#include "formats/scene.h"
#include "write/gfx_obj_encoder.h"
#include "write/landblock_encoder.h"
#include "write/model_builders.h"
#include "write/region_encoder.h"
#include "write/scene_encoder.h"
#include "write/setup_model_encoder.h"

namespace ostrevane::test {

// The expected list holds only the pointers that holds_expected checks; other members of the
// document are not compared.
struct SampleRecord {
  std::string kind;  // the kind's name, as --as takes it
  std::uint32_t id = 0;
  std::vector<std::uint8_t> bytes;
  // JSON pointer → the value the document holds there.
  std::vector<std::pair<std::string, nlohmann::json>> expected;
};

// Only the origin's x changes between uses, so each frame can be told apart in a document.
inline formats::Frame sample_frame(float x) { return {{x, 2.0f, 3.0f}, {0.5f, 0.5f, 0.5f, 0.5f}}; }

inline SampleRecord sample_region() {
  formats::Region region;
  region.id = 0x13000000;
  region.name = "Ostrevane \xC3\x9F";
  region.land_param_3 = 2.5f;
  region.land_param_7 = 0xA5A5A5A5;
  for (std::size_t i = 0; i < region.land_height_table.size(); ++i) {
    // Entry i holds i · 2, so index 255 holds 510.
    region.land_height_table[i] = static_cast<float>(i) * 2.0f;
  }
  region.game_time.time_value = 3.25;
  region.game_time.times_of_day = {{1, true, "Noon"}};
  region.game_time.seasons = {{2, "Autumn"}};
  // Sky, scene and misc sections; no sound section.
  region.section_mask =
      formats::Region::kSkyBit | formats::Region::kSceneBit | formats::Region::kMiscBit;
  formats::SkyDesc sky;
  // A value of -1e300 is outside float range; the expected JSON holds the same value, so this
  // field carries a double.
  sky.sky_value_2 = -1e300;
  formats::DayGroup group;
  group.name = "Clear";
  formats::SkyTimeOfDay sky_time;
  sky_time.entries = {formats::SkyTimeEntry{{6, 5, 4, 3, 2, 1}}};
  group.sky_times = {sky_time};
  sky.day_groups = {group};
  region.sky_desc = sky;
  region.scene_desc = formats::SceneDesc{{formats::SceneType{7, {0x120000A1, 0x120000A2}}}};
  region.terrain_desc.terrain_types = {formats::TerrainType{"Grassland", 0x32, {0, 1}}};
  region.terrain_desc.trailer_pairs_3 = {{3, 4}};
  region.region_misc = formats::RegionMisc{1, 2, 3, 4, 5, 6};
  // land_param_7 is expected as the unsigned 0xA5A5A5A5, so its JSON value must be a non-negative
  // integer.
  return {"region",
          region.id,
          write::encode_region(region),
          {{"/id", "0x13000000"},
           {"/name", "Ostrevane \xC3\x9F"},
           {"/land_param_3", 2.5},
           {"/land_param_7", 0xA5A5A5A5u},
           {"/land_height_table/255", 510.0},
           {"/game_time/time_value", 3.25},
           {"/game_time/times_of_day/0", {{"word", 1}, {"flag", true}, {"name", "Noon"}}},
           {"/game_time/seasons/0/name", "Autumn"},
           {"/section_mask", 0x212},
           {"/sky_desc/sky_value_2", -1e300},
           {"/sky_desc/day_groups/0/name", "Clear"},
           {"/sky_desc/day_groups/0/sky_times/0/entries/0/words", {6, 5, 4, 3, 2, 1}},
           {"/sound_desc", nullptr},
           {"/scene_desc/scene_types/0",
            {{"leading_word", 7}, {"scene_ids", {"0x120000A1", "0x120000A2"}}}},
           {"/terrain_desc/terrain_types/0/scene_type_indices", {0, 1}},
           {"/terrain_desc/trailer_pairs_3", {{{"first", 3}, {"second", 4}}}},
           {"/region_misc/misc_word_6", 6}}};
}

inline SampleRecord sample_scene() {
  formats::Scene scene;
  scene.id = 0x12000001;
  formats::ObjectDesc object;
  object.object_id = 0x02000005;
  object.frame = sample_frame(1.5f);
  object.frequency = 0.25f;
  object.max_rotation = 360.0f;
  object.skip_flag = 1;
  // The second object keeps every default, so its object_id is expected as "0x00000000".
  scene.objects = {object, formats::ObjectDesc{}};
  return {"scene",
          scene.id,
          write::encode_scene(scene),
          {{"/id", "0x12000001"},
           {"/objects/0/object_id", "0x02000005"},
           {"/objects/0/frame",
            {{"origin", {{"x", 1.5}, {"y", 2}, {"z", 3}}},
             {"orientation", {{"w", 0.5}, {"x", 0.5}, {"y", 0.5}, {"z", 0.5}}}}},
           {"/objects/0/frequency", 0.25},
           {"/objects/0/max_rotation", 360},
           {"/objects/0/skip_flag", 1},
           {"/objects/1/object_id", "0x00000000"}}};
}

inline SampleRecord sample_setup_model() {
  // Only the second part is given a scale. The expected flags are exactly kSetupHasDefaultScales,
  // with an empty parent_indices array.
  formats::SetupModel model = write::SetupModelBuilder(0x02000010)
                                  .add_part(0x01000001, sample_frame(1.0f))
                                  .add_part(0x01000002, sample_frame(-4.0f), {2, 2, 2})
                                  .build();
  // Keys in an order of their own: the document lists them sorted.
  for (const std::uint32_t key : {12u, 3u, 7u}) {
    // Each part_id is the key plus 100, so key 12 holds 112. The keys are inserted as 12, 3, 7 and
    // are expected at indices 0, 1, 2 as 3, 7, 12.
    model.holding_locations.emplace(key, formats::LocationType{key + 100, sample_frame(0.0f)});
  }
  // The hook body is three bytes; its expected payload below has a fourth byte, 0.
  model.placement_frames[0].hooks = {write::make_hook(0x05, 9, {1, 2, 3})};
  formats::LightInfo light;
  light.color = 0xFF00FF00;
  light.cone_angle = 0.5f;
  model.lights.emplace(4, light);
  model.default_id_2 = 0x0300000A;
  return {"setup",
          model.id,
          write::encode_setup_model(model),
          {{"/id", "0x02000010"},
           {"/flags", formats::kSetupHasDefaultScales},
           {"/parts", {"0x01000001", "0x01000002"}},
           {"/parent_indices", nlohmann::json::array()},
           {"/default_scales/1", {{"x", 2}, {"y", 2}, {"z", 2}}},
           {"/holding_locations/0/key", 3},
           {"/holding_locations/1/key", 7},
           {"/holding_locations/2/key", 12},
           {"/holding_locations/2/value/part_id", 112},
           {"/placement_frames/0/key", 0},
           {"/placement_frames/0/value/frames/1/origin/x", -4},
           // The payload holds the body and the alignment byte the hook was stored with.
           {"/placement_frames/0/value/hooks/0",
            {{"hook_type", 5}, {"param", 9}, {"payload", {1, 2, 3, 0}}}},
           {"/lights/0/key", 4},
           {"/lights/0/value/color", 0xFF00FF00u},
           {"/lights/0/value/cone_angle", 0.5},
           {"/default_id_1", nullptr},
           {"/default_id_2", "0x0300000A"}}};
}

inline SampleRecord sample_gfx_obj() {
  write::GfxObjBuilder builder(0x01000123);
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of i give x, y and z, placing the eight vertices at a unit cube's corners.
    // For example, i = 7 gives (1, 1, 1), the origin expected for vertex 7.
    builder.add_vertex({static_cast<float>(i & 1), static_cast<float>(i >> 1 & 1),
                        static_cast<float>(i >> 2 & 1)});
  }
  builder.add_polygon({0, 1, 3, 2});
  builder.add_polygon({4, 6, 7, 5});
  // The third polygon alone is given 1, which appears as pos_surface 1 at index 2.
  builder.add_polygon({0, 4, 5, 1}, 1);
  builder.add_polygon({1, 5, 7, 3});
  builder.add_polygon({0, 2, 6, 4});
  const formats::GfxObj object =
      builder.set_surfaces({0x08000001, 0x08000002}).set_degrade_id(0x11000001).build();
  return {"gfx",
          object.id,
          write::encode_gfx_obj(object),
          {{"/id", "0x01000123"},
           {"/flags", 0xB},
           {"/surfaces", {"0x08000001", "0x08000002"}},
           {"/vertex_array/vertex_type", 1},
           {"/vertex_array/vertices/7/key", 7},
           {"/vertex_array/vertices/7/value/origin", {{"x", 1}, {"y", 1}, {"z", 1}}},
           {"/vertex_array/vertices/7/value/uvs", nlohmann::json::array()},
           {"/physics_polygons/3/key", 3},
           {"/drawing_polygons/2/value/vertex_ids", {0, 4, 5, 1}},
           {"/drawing_polygons/2/value/pos_surface", 1},
           {"/physics_bsp/form", "internal"},
           {"/physics_bsp/node_type", "0x4250494E"},
           {"/physics_bsp/pos_child/form", "leaf"},
           {"/drawing_bsp/poly_ids", {0, 1, 2, 3, 4}},
           {"/degrade_id", "0x11000001"}}};
}

inline SampleRecord sample_cell_landblock() {
  formats::CellLandblock block;
  block.id = 0xA9B4FFFF;
  block.has_objects = 1;
  block.terrain[80] = 0xFFFF;
  block.height[3] = 200;
  nlohmann::json heights = nlohmann::json::array();
  // Every one of the kLandblockVertices heights is expected as 0 except index 3, which is 200, so
  // the whole array is compared at once.
  for (std::size_t i = 0; i < formats::kLandblockVertices; ++i) heights.push_back(i == 3 ? 200 : 0);
  return {
      "landblock",
      block.id,
      write::encode_cell_landblock(block),
      {{"/id", "0xA9B4FFFF"}, {"/has_objects", 1}, {"/terrain/80", 65535}, {"/height", heights}}};
}

inline SampleRecord sample_landblock_info() {
  formats::LandblockInfo info;
  info.id = 0xA9B4FFFE;
  info.num_cells = 2;
  info.objects = {formats::Stab{0x01000010, sample_frame(10.0f)}};
  formats::BuildInfo building;
  building.model_id = 0x02000020;
  building.frame = sample_frame(20.0f);
  building.num_leaves = 3;
  // other_cell_id 0x0100 is expected as the plain number 256.
  building.portals = {formats::PortalInternal{1, 0x0100, 2, {4, 5, 6}}};
  info.buildings = {building};
  info.pack_mask = formats::LandblockInfo::kRestrictionTableBit;
  // Entries are given as keys 5, 0xFFFFFFFF and 1. The document is expected to list them by key as
  // 1, 5, 0xFFFFFFFF, sorted as unsigned.
  info.restriction_tables = formats::RestrictionTable{{{5, 50}, {0xFFFFFFFF, 20}, {1, 10}}};
  return {
      "landblock-info",
      info.id,
      write::encode_landblock_info(info),
      {{"/id", "0xA9B4FFFE"},
       {"/num_cells", 2},
       {"/objects/0/id", "0x01000010"},
       {"/objects/0/frame/origin/x", 10},
       {"/buildings/0/model_id", "0x02000020"},
       {"/buildings/0/num_leaves", 3},
       {"/buildings/0/portals/0",
        {{"flags", 1}, {"other_cell_id", 256}, {"other_portal_id", 2}, {"stab_list", {4, 5, 6}}}},
       {"/pack_mask", 1},
       {"/restriction_tables/tables",
        {{{"key", 1}, {"value", 10}},
         {{"key", 5}, {"value", 50}},
         {{"key", 0xFFFFFFFFu}, {"value", 20}}}}}};
}

// One record of each kind, in the order of RecordKind.
inline std::vector<SampleRecord> sample_records() {
  return {sample_region(),  sample_scene(),          sample_setup_model(),
          sample_gfx_obj(), sample_cell_landblock(), sample_landblock_info()};
}

// Succeeds when `document` holds every expected value of `record`.
inline ::testing::AssertionResult holds_expected(const nlohmann::json& document,
                                                 const SampleRecord& record) {
  for (const auto& [pointer, value] : record.expected) {
    // Each pointer string is parsed as a JSON pointer, and the document is then looked up at that
    // path.
    const nlohmann::json::json_pointer at(pointer);
    // Stops at the first expected pointer that is missing, naming the kind and the pointer.
    if (!document.contains(at)) {
      return ::testing::AssertionFailure() << record.kind << ": nothing at " << pointer;
    }
    // Stops at the first mismatch and reports both values as dumped JSON.
    if (document.at(at) != value) {
      return ::testing::AssertionFailure() << record.kind << " at " << pointer << ": "
                                           << document.at(at).dump() << ", not " << value.dump();
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace ostrevane::test
