// The determinism tool run as a process on small worlds built here with the project's writer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "apps/run_process.h"
#include "formats/cell_landblock.h"
#include "formats/region.h"
#include "formats/scene.h"
#include "write/archive_writer.h"
#include "write/gfx_obj_encoder.h"
#include "write/landblock_encoder.h"
#include "write/model_builders.h"
#include "write/region_encoder.h"
#include "write/scene_encoder.h"

namespace ostrevane {
namespace {

namespace fs = std::filesystem;
using testing::ProcessResult;
using testing::run_process;

// Record id of the bush mesh in the portal archive; every expected placement line prints it as
// "0x01000001".
constexpr std::uint32_t kBushId = 0x01000001;
constexpr std::uint32_t kSceneId = 0x12000001;
// Every entry of the region's height table gets this value, so each bush sits at z 10.000000 in
// the expected lines.
constexpr float kGroundHeight = 10.0f;

// One terrain type (0) drawing from one scene type whose one scene places one small bush at
// every vertex: frequency above 1, no displacement, turn or scale.
formats::Region small_region() {
  formats::Region region;
  // The tool fetches the region under this id, and write_world stores it under the same id;
  // PortalWithoutRegion expects this id in its error.
  region.id = 0x13000000;
  region.name = "Test";
  region.land_height_table.fill(kGroundHeight);
  // Only the scene bit is set in the section mask, and the scene description below is the only
  // section filled in.
  region.section_mask = formats::Region::kSceneBit;
  // Scene type 0 lists kSceneId as its one scene. Terrain type 0 below points at it through
  // scene_type_indices {0}.
  region.scene_desc = formats::SceneDesc{{formats::SceneType{0, {kSceneId}}}};
  formats::TerrainType type;
  type.name = "Flat";
  type.scene_type_indices = {0};
  region.terrain_desc.terrain_types = {type};
  return region;
}

// Frequency 2.0 is above 1, so the bush is placed at every vertex. Equal minimum and maximum scale
// make each line's scale 1.000000.
std::vector<std::uint8_t> bush_scene() {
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

// Four vertices at ±0.25 in x and y with z 0 give the bush a 0.5 by 0.5 footprint.
std::vector<std::uint8_t> bush_mesh() {
  write::GfxObjBuilder bush(kBushId);
  for (float x : {-0.25f, 0.25f}) {
    for (float y : {-0.25f, 0.25f}) bush.add_vertex({x, y, 0.0f});
  }
  return write::encode_gfx_obj(bush.build());
}

std::vector<std::uint8_t> flat_landblock(std::uint16_t id) {
  formats::CellLandblock block;
  // The terrain record id is the landblock id in the high half and 0xFFFF in the low half. For
  // 0xA9B4 that is 0xA9B4FFFF, the key write_world stores it under.
  block.id = std::uint32_t{id} << 16 | 0xFFFF;
  return write::encode_cell_landblock(block);  // terrain type 0, selector 0, no roads
}

// The line of the bush placed at vertex (vx, vy).
std::string bush_line(int vx, int vy) {
  // Vertices are 24 units apart, so vertex (2, 3) gives x 48.000000 and y 72.000000. The
  // quaternion is the identity and the source cell repeats the vertex indices. source_obj_idx is 0
  // because the scene holds one object.
  return "{\"obj_id\":\"0x01000001\",\"x\":" + std::to_string(24 * vx) +
         ".000000,\"y\":" + std::to_string(24 * vy) +
         ".000000,\"z\":10.000000,\"qw\":1.000000,\"qx\":0.000000,\"qy\":0.000000,"
         "\"qz\":0.000000,\"scale\":1.000000,\"source_cell_x\":" +
         std::to_string(vx) + ",\"source_cell_y\":" + std::to_string(vy) +
         ",\"source_obj_idx\":0}\n";
}

std::string slurp(const fs::path& path) {
  // Reads the file in binary mode, so the bytes are compared exactly as the tool wrote them.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void save(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  // ASSERT_TRUE in a void helper returns only from save. The test goes on and fails later at its
  // own checks.
  ASSERT_TRUE(write::save_file(path, bytes)) << path;
}

class ToolProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name make the directory unique per test and per concurrent run of
    // the suite.
    dir_ = fs::temp_directory_path() /
           ("ostrevane-tool-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left from an earlier run that had the same process id and test name.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The built-in locations of the build under test stay empty unless a test fills them.
    fs::remove_all(OSTREVANE_TEST_BUILTIN_DIR);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    fs::remove_all(OSTREVANE_TEST_BUILTIN_DIR);
  }

  // A portal archive with the region (if given), the scene and the bush; a cell archive with
  // flat landblocks 0xA9B4 and 0xA3AE.
  void write_world(const fs::path& where, std::optional<std::vector<std::uint8_t>> region) {
    // The region is optional so that PortalWithoutRegion can build a portal archive without it.
    std::vector<write::ArchiveFile> portal = {{kSceneId, bush_scene()}, {kBushId, bush_mesh()}};
    if (region) portal.push_back({0x13000000, *region});
    save(where / "client_portal.dat", write::write_archive(std::move(portal)).bytes);
    // Both landblocks lie inside the 13×13 area the tool bakes; they are its corners 0xA3AE and
    // 0xAFBA's opposite.
    save(where / "client_cell_1.dat",
         write::write_archive(
             {{0xA9B4FFFF, flat_landblock(0xA9B4), true}, {0xA3AEFFFF, flat_landblock(0xA3AE)}})
             .bytes);
  }

  ProcessResult run(std::map<std::string, std::optional<std::string>> env) {
    // The working directory is dir_, so a relative or empty output path resolves inside the test
    // directory.
    return run_process(OSTREVANE_TOOL_UNDER_TEST, {"ignored", "--arguments"}, env, dir_.string());
  }

  std::map<std::string, std::optional<std::string>> world_env(const fs::path& world) {
    return {{"OSTREVANE_PORTAL_DAT", (world / "client_portal.dat").string()},
            {"OSTREVANE_CELL_DAT", (world / "client_cell_1.dat").string()},
            {"OSTREVANE_DETERMINISM_OUT", (dir_ / "out").string()}};
  }

  std::string start_line(const fs::path& world) {
    // The first line the tool writes to standard error names the archive paths it chose. Tests
    // compare it to see which search location won.
    return "scenery-bake-determinism: portal=" + (world / "client_portal.dat").string() +
           " cell=" + (world / "client_cell_1.dat").string() + "\n";
  }

  fs::path dir_;
};

// Both runs bake the same 169 landblocks, so these two lines come before any result or late error.
constexpr const char* kRunLines =
    "scenery-bake-determinism: baking 13\u00d713 = 169 LBs (run 1)\n"
    "scenery-bake-determinism: baking 13\u00d713 = 169 LBs (run 2)\n";

TEST_F(ToolProcess, IdenticalRunsPassAndWriteEveryLandblock) {
  write_world(dir_ / "world", write::encode_region(small_region()));
  const ProcessResult result = run(world_env(dir_ / "world"));
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.out, "");
  // 162 placements come from 81 bushes in each of the two landblocks that have terrain.
  EXPECT_EQ(result.err, start_line(dir_ / "world") + kRunLines +
                            "scenery-bake-determinism: total placements = 162 across 169 LBs\n"
                            "scenery-bake-determinism: PASS \u2014 all 169 LBs byte-identical "
                            "across 2 runs\n");

  // A bush at each of the 81 vertices, in vertex order; landblocks without terrain get empty
  // files, and both runs hold the same files.
  std::string expected;
  // 81 = 9×9 vertices in x-major order. For example, i = 10 gives vertex (1, 1) and i = 17 gives
  // (1, 8).
  for (int i = 0; i < 81; ++i) expected += bush_line(i / 9, i % 9);
  for (const char* run : {"run1", "run2"}) {
    const fs::path out = dir_ / "out" / run;
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(out)) {
      (void)entry;
      ++files;
    }
    // There is one file per baked landblock, including the 167 without terrain.
    EXPECT_EQ(files, 169u);
    EXPECT_EQ(slurp(out / "0xA9B4.scenery.jsonl"), expected);
    EXPECT_EQ(slurp(out / "0xA3AE.scenery.jsonl"), expected);
    // 0xAFBA is a corner of the baked area with no terrain record, so its file exists but is
    // empty.
    EXPECT_TRUE(fs::exists(out / "0xAFBA.scenery.jsonl"));
    EXPECT_EQ(fs::file_size(out / "0xAFBA.scenery.jsonl"), 0u);
  }
}

TEST_F(ToolProcess, NoArchiveAnywhere) {
  // The portal variable points to a missing file and SetUp emptied the built-in location. The
  // search fails before the start line is written, so the error is the whole of standard error.
  const ProcessResult result = run({{"OSTREVANE_PORTAL_DAT", (dir_ / "missing.dat").string()}});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err, "Error: client_portal.dat not found in any candidate location\n");
}

TEST_F(ToolProcess, CellMissingIsReportedBeforeTheStartLine) {
  write_world(dir_ / "world", write::encode_region(small_region()));
  const ProcessResult result =
      run({{"OSTREVANE_PORTAL_DAT", (dir_ / "world/client_portal.dat").string()},
           {"OSTREVANE_CELL_DAT", ""}});  // set but empty: a candidate that never exists
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err, "Error: client_cell_1.dat not found in any candidate location\n");
}

TEST_F(ToolProcess, BuiltInLocationIsUsedWhenTheVariableNamesNothing) {
  const fs::path builtin = fs::path(OSTREVANE_TEST_BUILTIN_DIR) / "data";
  write_world(builtin, write::encode_region(small_region()));
  // Both variables name files in a directory that was never created. The tool falls back to the
  // built-in data directory, and the start line shows its paths.
  auto env = world_env(dir_ / "nowhere");
  const ProcessResult result = run(env);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_TRUE(result.err.starts_with(start_line(builtin))) << result.err;
}

// An installed tree, moved: the tool finds the archives in the share/ostrevane of the tree it
// runs from, wherever the tree is, after the variables and the project data directory.
TEST_F(ToolProcess, InstalledTreeFindsItsOwnSharedDataWhereverItIsMoved) {
  const auto install = [&](const fs::path& tree) {
    // Mirrors an installed tree: the tool sits in the bin directory and the archives in the data
    // directory's ostrevane folder.
    const fs::path tool = tree / OSTREVANE_INSTALL_BINDIR / "scenery-bake-determinism";
    fs::create_directories(tool.parent_path());
    fs::copy_file(OSTREVANE_RELOCATABLE_TOOL_UNDER_TEST, tool);
    // The copied file needs execute permission before it can be run.
    fs::permissions(tool, fs::perms::owner_all);
    write_world(tree / OSTREVANE_INSTALL_DATADIR / "ostrevane",
                write::encode_region(small_region()));
    return tool;
  };
  const auto run_installed = [&](const fs::path& tool) {
    // No archive variables are set, so only the tree's own data can be found until the built-in
    // directory is filled.
    return run_process(tool.string(), {}, {{"OSTREVANE_DETERMINISM_OUT", (dir_ / "out").string()}},
                       dir_.string());
  };
  const fs::path tool = install(dir_ / "tree");
  ProcessResult result = run_installed(tool);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_TRUE(
      result.err.starts_with(start_line(dir_ / "tree" / OSTREVANE_INSTALL_DATADIR / "ostrevane")))
      << result.err;

  // After the rename the old path no longer exists. Success shows the tool locates data relative
  // to where it now runs from.
  fs::rename(dir_ / "tree", dir_ / "moved");
  result = run_installed(dir_ / "moved" / OSTREVANE_INSTALL_BINDIR / "scenery-bake-determinism");
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_TRUE(
      result.err.starts_with(start_line(dir_ / "moved" / OSTREVANE_INSTALL_DATADIR / "ostrevane")))
      << result.err;

  // The project data directory still comes first.
  const fs::path builtin = fs::path(OSTREVANE_TEST_BUILTIN_DIR) / "data";
  // With the built-in directory filled, it wins over the moved tree's shared data.
  write_world(builtin, write::encode_region(small_region()));
  result = run_installed(dir_ / "moved" / OSTREVANE_INSTALL_BINDIR / "scenery-bake-determinism");
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_TRUE(result.err.starts_with(start_line(builtin))) << result.err;
}

TEST_F(ToolProcess, PathsThatAreNotUtf8AreShownWithReplacementCharacters) {
  // The 0xFF byte makes the directory name invalid UTF-8.
  const fs::path world = dir_ / "w\xFFrld";  // a byte that is not UTF-8
  write_world(world, write::encode_region(small_region()));
  const ProcessResult result = run(world_env(world));
  EXPECT_EQ(result.exit_status, 0) << result.err;
  // The start line shows the bad byte as U+FFFD, with the rest of the path unchanged.
  const std::string shown = (dir_ / "w\uFFFDrld").string();
  EXPECT_TRUE(result.err.starts_with("scenery-bake-determinism: portal=" + shown +
                                     "/client_portal.dat cell=" + shown + "/client_cell_1.dat\n"))
      << result.err;
}

TEST_F(ToolProcess, DirectoryAsPortalFailsToOpen) {
  write_world(dir_ / "world", write::encode_region(small_region()));
  auto env = world_env(dir_ / "world");
  // The portal variable names a directory, so opening it as an archive fails.
  env["OSTREVANE_PORTAL_DAT"] = (dir_ / "world").string();
  const ProcessResult result = run(env);
  EXPECT_EQ(result.exit_status, 1);
  // Skips the start line and keeps the error report that follows it.
  const std::string report = result.err.substr(result.err.find('\n') + 1);
  EXPECT_TRUE(report.starts_with("Error: open portal\n\nCaused by:\n    0: Binary read error: \n"))
      << report;
  // The report holds terminal escape sequences, so only fragments are matched, not the whole text.
  EXPECT_NE(report.find("Error: Is a directory (os error 21)\x1b[22m\n"
                        "                  \x1b[1mWhile parsing field 'magic' in DatHeader"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("\n    1: \n        \u257a"), std::string::npos) << report;
}

TEST_F(ToolProcess, PortalWithoutRegion) {
  // The region is left out of the portal archive, so fetching it fails.
  write_world(dir_ / "world", std::nullopt);
  const ProcessResult result = run(world_env(dir_ / "world"));
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err, start_line(dir_ / "world") +
                            "Error: fetch Region 0x13000000\n\nCaused by:\n"
                            "    File ID 13000000 not found in provider\n");
  // No output directory is created when the region cannot be fetched.
  EXPECT_FALSE(fs::exists(dir_ / "out"));
}

TEST_F(ToolProcess, TruncatedRegion) {
  std::vector<std::uint8_t> region = write::encode_region(small_region());
  // Dropping the last byte leaves the region one byte short, which the tool reports as a parse
  // failure.
  region.pop_back();
  write_world(dir_ / "world", region);
  const ProcessResult result = run(world_env(dir_ / "world"));
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err, start_line(dir_ / "world") +
                            "Error: parse Region\n\nCaused by:\n    failed to fill whole buffer\n");
}

TEST_F(ToolProcess, OutputDirectoryIsARegularFile) {
  write_world(dir_ / "world", write::encode_region(small_region()));
  // The output path is an existing regular file.
  std::ofstream(dir_ / "file") << "x";
  auto env = world_env(dir_ / "world");
  env["OSTREVANE_DETERMINISM_OUT"] = (dir_ / "file").string();
  const ProcessResult result = run(env);
  EXPECT_EQ(result.exit_status, 1);
  // Both run lines appear before the error, so the output directory is only used after both bakes.
  EXPECT_EQ(result.err,
            start_line(dir_ / "world") + kRunLines + "Error: Not a directory (os error 20)\n");
}

TEST_F(ToolProcess, EmptyOutputVariableWritesIntoTheWorkingDirectory) {
  write_world(dir_ / "world", write::encode_region(small_region()));
  auto env = world_env(dir_ / "world");
  // An empty output variable makes run1 and run2 appear directly in the working directory dir_.
  env["OSTREVANE_DETERMINISM_OUT"] = "";
  const ProcessResult result = run(env);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_TRUE(fs::exists(dir_ / "run1/0xA9B4.scenery.jsonl"));
  EXPECT_TRUE(fs::exists(dir_ / "run2/0xA9B4.scenery.jsonl"));
}

TEST_F(ToolProcess, UnwritableLandblockFileNamesItsPath) {
  write_world(dir_ / "world", write::encode_region(small_region()));
  // A directory where run 2's first file should go cannot be opened for writing.
  fs::create_directories(dir_ / "out/run2/0xA3AE.scenery.jsonl");
  const ProcessResult result = run(world_env(dir_ / "world"));
  EXPECT_EQ(result.exit_status, 1);
  // The error names the full path of the file that could not be written, then the system's reason.
  EXPECT_EQ(result.err, start_line(dir_ / "world") + kRunLines + "Error: write " +
                            (dir_ / "out/run2/0xA3AE.scenery.jsonl").string() +
                            "\n\nCaused by:\n    Is a directory (os error 21)\n");
}

}  // namespace
}  // namespace ostrevane
