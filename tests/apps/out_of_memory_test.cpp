// Running out of memory is an error, not an abort: the determinism tool, which holds both runs'
// lines in memory, is run with too little of it on a world whose every landblock places tens of
// thousands of objects, and must end with the "Error: " report and exit status 1.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "apps/run_process.h"
#include "area/area.h"
#include "formats/cell_landblock.h"
#include "formats/region.h"
#include "formats/scene.h"
#include "test_support.h"
#include "write/archive_writer.h"
#include "write/gfx_obj_encoder.h"
#include "write/landblock_encoder.h"
#include "write/model_builders.h"
#include "write/region_encoder.h"
#include "write/scene_encoder.h"

namespace ostrevane {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kSceneId = 0x12000001;
constexpr std::uint32_t kModelId = 0x01000001;
constexpr int kObjects = 1000;

// Every vertex draws one scene of kObjects objects whose model has only NaN vertices: their
// footprints are empty, overlap nothing, and every object is placed at every vertex.
void write_world(const fs::path& dir) {
  formats::Region region;
  region.id = 0x13000000;
  region.land_height_table.fill(1.0f);
  region.section_mask = formats::Region::kSceneBit;
  region.scene_desc = formats::SceneDesc{{formats::SceneType{0, {kSceneId}}}};
  formats::TerrainType type;
  type.scene_type_indices = {0};
  region.terrain_desc.terrain_types = {type};

  formats::Scene scene;
  scene.id = kSceneId;
  formats::ObjectDesc object;
  object.object_id = kModelId;
  object.frequency = 2.0f;
  object.min_scale = object.max_scale = 1.0f;
  scene.objects.assign(kObjects, object);

  write::GfxObjBuilder model(kModelId);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  model.add_vertex({nan, nan, 0});

  std::vector<write::ArchiveFile> cell;
  for (const std::uint16_t id : area::landblock_ids(area::kRing)) {
    formats::CellLandblock block;
    block.id = std::uint32_t{id} << 16 | 0xFFFF;
    cell.push_back({block.id, write::encode_cell_landblock(block)});
  }
  ASSERT_TRUE(
      write::save_file(dir / "client_portal.dat",
                       write::write_archive({{0x13000000, write::encode_region(region)},
                                             {kSceneId, write::encode_scene(scene)},
                                             {kModelId, write::encode_gfx_obj(model.build())}})
                           .bytes));
  ASSERT_TRUE(write::save_file(dir / "client_cell_1.dat", write::write_archive(cell).bytes));
}

TEST(OutOfMemory, TheDeterminismToolReportsIt) {
  testing::TempDir dir;
  write_world(dir.path());
  std::map<std::string, std::optional<std::string>> env = {
      {"OSTREVANE_PORTAL_DAT", (dir.path() / "client_portal.dat").string()},
      {"OSTREVANE_CELL_DAT", (dir.path() / "client_cell_1.dat").string()},
      {"OSTREVANE_DETERMINISM_OUT", (dir.path() / "out").string()}};
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's operator new reports and aborts instead of throwing, whatever its options;
  // the release build's suite runs this test.
  GTEST_SKIP() << "an AddressSanitizer build aborts on a failed allocation by design";
#endif
  const std::uint64_t address_space = std::uint64_t{768} << 20;
  const testing::ProcessResult result = testing::run_process(
      OSTREVANE_TOOL_UNDER_TEST, {}, env, dir.path().string(), 300000, address_space);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exit_status, 1);
  const std::string report = std::string("Error: out of memory\n\nCaused by:\n    ") +
                             std::strerror(ENOMEM) + " (os error " + std::to_string(ENOMEM) + ")\n";
  EXPECT_TRUE(result.err.ends_with(report)) << result.err;
  EXPECT_FALSE(fs::exists(dir.path() / "out"));  // nothing written
}

}  // namespace
}  // namespace ostrevane
