/*
 * Checks record_json and write_record_json, which parse a record of a given RecordKind and write
 * it out as JSON. It uses the shared sample_records and checks that each document holds its
 * expected values and that compact output matches indented. Truncated records must fail with the
 * reader's own error and write nothing to the sink. Further cases check member order, shortest
 * float text, valid output from damaged records that still parse, and a drawing tree at the
 * deepest allowed depth.
 */
#include "inspect/record_json.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "formats/gfx_obj.h"
#include "formats/scene.h"
#include "inspect/sample_records.h"
#include "write/gfx_obj_encoder.h"
#include "write/model_builders.h"
#include "write/scene_encoder.h"

namespace ostrevane::inspect {
namespace {

// Dereferences without a check, since every name passed in comes from the sample records and is a
// valid kind.
RecordKind kind_named(const std::string& name) { return *record_kind_from_name(name); }

TEST(RecordJson, EveryKindHoldsWhatTheWriterPutIn) {
  for (const test::SampleRecord& record : test::sample_records()) {
    SCOPED_TRACE(record.kind);
    const auto text = record_json(kind_named(record.kind), record.bytes, JsonLayout::kIndented);
    ASSERT_TRUE(text.has_value()) << text.error().report();
    const nlohmann::json document = nlohmann::json::parse(*text);
    EXPECT_TRUE(test::holds_expected(document, record));

    // The compact document is one line holding the same values.
    const auto compact = record_json(kind_named(record.kind), record.bytes, JsonLayout::kCompact);
    ASSERT_TRUE(compact.has_value());
    // The only newline is the final character, so the compact document is one line.
    EXPECT_EQ(compact->find('\n'), compact->size() - 1);
    EXPECT_EQ(nlohmann::json::parse(*compact), document);
  }
}

// Each record cut short fails with the error its reader gives, and nothing is written.
TEST(RecordJson, TruncatedRecordsFailWithTheReadersError) {
  for (const test::SampleRecord& record : test::sample_records()) {
    SCOPED_TRACE(record.kind);
    // Dropping the last byte is enough to make every sample record fail.
    const auto cut = std::span(record.bytes).first(record.bytes.size() - 1);
    bool wrote = false;
    const auto result = write_record_json(kind_named(record.kind), cut, JsonLayout::kCompact,
                                          [&wrote](std::string_view) { wrote = true; });
    ASSERT_FALSE(result.has_value());
    EXPECT_FALSE(wrote);
    // A truncated record fails as a read failure, not as a custom failure.
    EXPECT_EQ(result.error().root_kind(), dat::ParseError::Kind::ReadFailed);
  }
  // The context chain comes through whole: a landblock info cut inside its restriction table.
  const test::SampleRecord info = test::sample_landblock_info();
  // Dropping 8 bytes places the cut inside the restriction table, the last part of the record.
  const auto cut = std::span(info.bytes).first(info.bytes.size() - 8);
  const auto result = record_json(RecordKind::kLandblockInfo, cut, JsonLayout::kCompact);
  ASSERT_FALSE(result.has_value());
  dat::ByteCursor cursor(cut);
  // The report must match, frame for frame, the one from calling LandblockInfo::unpack directly on
  // the same bytes.
  EXPECT_EQ(result.error().report(), formats::LandblockInfo::unpack(cursor).error().report());
  ASSERT_FALSE(result.error().frames().empty());
}

// Members stand in the record's own order, which for the landblock info is not the order on
// disk: its pack_mask is stored before the buildings and shown after them.
TEST(RecordJson, MembersFollowTheRecordsOrder) {
  const std::map<std::string, std::vector<std::string>> members = {
      {"region",
       {"id",           "header_word_1", "header_word_2",     "name",         "land_param_1",
        "land_param_2", "land_param_3",  "land_param_4",      "land_param_5", "land_param_6",
        "land_param_7", "land_param_8",  "land_height_table", "game_time",    "section_mask",
        "sky_desc",     "sound_desc",    "scene_desc",        "terrain_desc", "region_misc"}},
      {"scene", {"id", "objects"}},
      {"setup",
       {"id",
        "flags",
        "parts",
        "parent_indices",
        "default_scales",
        "holding_locations",
        "connection_locations",
        "placement_frames",
        "cyl_spheres",
        "spheres",
        "scalar_1",
        "scalar_2",
        "scalar_3",
        "scalar_4",
        "extra_sphere_1",
        "extra_sphere_2",
        "lights",
        "default_id_1",
        "default_id_2",
        "default_id_3",
        "default_id_4",
        "default_id_5"}},
      {"gfx",
       {"id", "flags", "surfaces", "vertex_array", "physics_polygons", "physics_bsp", "sort_center",
        "drawing_polygons", "drawing_bsp", "degrade_id"}},
      {"landblock", {"id", "has_objects", "terrain", "height"}},
      {"landblock-info",
       {"id", "num_cells", "objects", "buildings", "pack_mask", "restriction_tables"}},
  };
  for (const test::SampleRecord& record : test::sample_records()) {
    SCOPED_TRACE(record.kind);
    const auto text = record_json(kind_named(record.kind), record.bytes, JsonLayout::kCompact);
    ASSERT_TRUE(text.has_value());
    // ordered_json keeps members in the order they were written, where plain json would sort them.
    const auto document = nlohmann::ordered_json::parse(*text);
    std::vector<std::string> names;
    for (const auto& member : document.items()) names.push_back(member.key());
    EXPECT_EQ(names, members.at(record.kind));
  }
  // A nested record too: the building's portal, whose count and padding are not shown.
  const auto info = record_json(RecordKind::kLandblockInfo, test::sample_landblock_info().bytes,
                                JsonLayout::kCompact);
  ASSERT_TRUE(info.has_value());
  std::vector<std::string> names;
  const auto document = nlohmann::ordered_json::parse(*info);
  for (const auto& member : document["buildings"][0]["portals"][0].items()) {
    names.push_back(member.key());
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{"flags", "other_cell_id", "other_portal_id", "stab_list"}));
}

TEST(RecordJson, FloatsAreShortestAndNonNumbersAreStrings) {
  formats::Scene scene;
  scene.id = 0x12000002;
  formats::ObjectDesc object;
  object.frequency = 0.1f;
  object.displace_x = std::numeric_limits<float>::quiet_NaN();
  object.displace_y = std::numeric_limits<float>::infinity();
  object.min_scale = -std::numeric_limits<float>::infinity();
  object.max_scale = 1.0f / 3.0f;
  scene.objects = {object};
  const auto text =
      record_json(RecordKind::kScene, write::encode_scene(scene), JsonLayout::kCompact);
  ASSERT_TRUE(text.has_value());
  EXPECT_NE(text->find("\"frequency\":0.1,\"displace_x\":\"NaN\",\"displace_y\":\"inf\","
                       "\"min_scale\":\"-inf\",\"max_scale\":0.33333334,"),
            std::string::npos)
      << *text;
}

// Damaged records that still parse hold NaNs, odd strings and odd tags: each is written as valid
// JSON all the same.
TEST(RecordJson, DamagedRecordsThatParseAreValidJson) {
  std::uint64_t state = 0x5EED;
  // A 64-bit linear congruential step with a fixed seed, so every run damages the same bytes; the
  // top 31 bits are returned.
  const auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>(state >> 33);
  };
  for (const test::SampleRecord& record : test::sample_records()) {
    SCOPED_TRACE(record.kind);
    int parsed = 0;
    for (int round = 0; round < 300; ++round) {
      std::vector<std::uint8_t> bytes = record.bytes;
      for (int flips = 0; flips < 4; ++flips) {
        // Each round overwrites four randomly chosen bytes with random values.
        bytes[next() % bytes.size()] = static_cast<std::uint8_t>(next());
      }
      const auto text = record_json(kind_named(record.kind), bytes, JsonLayout::kCompact);
      // Records that no longer parse are skipped; only the ones that still parse must give valid
      // JSON.
      if (!text) continue;
      ++parsed;
      ASSERT_TRUE(nlohmann::json::accept(*text)) << *text;
    }
    // At least one damaged record must parse, or the JSON check never ran.
    EXPECT_GT(parsed, 0);
  }
}

// A drawing tree as deep as the reader allows: a chain of internal nodes with a positive child
// each, down to one leaf.
TEST(RecordJson, DeepestTreeIsWrittenWhole) {
  formats::BspNode node = write::bsp_leaf(7);
  // Wraps the leaf in kMaxBspDepth − 1 internal nodes, each with plane normal (1, 0, 0) and
  // distance 0 and only a positive child, for kMaxBspDepth levels in all.
  for (std::size_t level = 1; level < formats::kMaxBspDepth; ++level) {
    node = write::bsp_internal({{1, 0, 0}, 0}, std::move(node), std::nullopt, geometry::Sphere{});
  }
  formats::GfxObj object;
  object.id = 0x01000002;
  object.flags = formats::kGfxHasDrawing;
  object.drawing_bsp = std::move(node);
  const auto text =
      record_json(RecordKind::kGfxObj, write::encode_gfx_obj(object), JsonLayout::kCompact);
  ASSERT_TRUE(text.has_value()) << text.error().report();
  const nlohmann::json document = nlohmann::json::parse(*text);
  const nlohmann::json* at = &document["drawing_bsp"];
  // Starts at 1 so that the leaf is counted as a level.
  std::size_t levels = 1;
  while ((*at)["form"] == "internal") {
    EXPECT_TRUE((*at)["neg_child"].is_null());
    at = &(*at)["pos_child"];
    ++levels;
  }
  EXPECT_EQ(levels, formats::kMaxBspDepth);
  EXPECT_EQ((*at)["leaf_index"], 7);
  // The leaf was built without a bounding sphere, so the document shows null there.
  EXPECT_TRUE((*at)["bounding_sphere"].is_null());
  // Only kGfxHasDrawing is set, so the physics tree and the degrade id are written as null.
  EXPECT_TRUE(document["physics_bsp"].is_null());
  EXPECT_TRUE(document["degrade_id"].is_null());
}

}  // namespace
}  // namespace ostrevane::inspect
