/*
 * Checks gather_map, which collects a rectangle's landblocks for drawing: terrain heights, road
 * cells, building footprints and placement lines. With no bake_dir, placements come from baking
 * the test world from make_map_world. With bake_dir, they are read from landblock files, and
 * setting diff_dir also compares them against a second bake. baked_text runs the same bake and
 * line formatting that landblock files hold, so the map's lines can be compared byte for byte.
 * MapAreaTest gives each test a temporary directory whose a and b subdirectories act as the two
 * bakes. Further tests cover unreadable directories and files, the size limits, the overview
 * threshold and reading one line for drawing.
 */
#include "map/map_area.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "landblock_files/landblock_file.h"
#include "landblock_files/landblock_lines.h"
#include "map/map_world.h"
#include "test_support.h"

namespace ostrevane::map {
namespace {

namespace fs = std::filesystem;
using namespace ostrevane::map::testing;

// The lines the bake gives a landblock of the test world.
std::string baked_text(const MapWorld& world, std::uint16_t id) {
  // Each call builds its own caches, so baked_text keeps no state between calls.
  bake::BakeCaches caches;
  return landblock_files::landblock_lines(
             id, bake::bake_landblock_from_archives(world.inputs(), caches, id))
      .text;
}

class MapAreaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "a");
    fs::create_directories(dir_ / "b");
  }

  // Binary mode writes the text's line feeds unchanged, so the file holds exactly the bytes given.
  void write(const std::string& side, std::uint16_t id, const std::string& text) {
    std::ofstream((dir_ / side / landblock_files::landblock_file_name(id)).string(),
                  std::ios::binary)
        << text;
  }

  // Points bake_dir at a and diff_dir at b, which turns on the comparison.
  MapOptions compare_options() {
    MapOptions options;
    options.rectangle = kArea;
    options.bake_dir = (dir_ / "a").string();
    options.diff_dir = (dir_ / "b").string();
    return options;
  }

  std::unique_ptr<MapWorld> world_ = make_map_world();
  ostrevane::testing::TempDir temp_;
  // A reference into temp_, which is declared just above it and so is constructed first; it stays
  // valid for the fixture's lifetime.
  const fs::path& dir_ = temp_.path();
};

TEST_F(MapAreaTest, BakesTheAreaWithItsTerrainRoadsAndBuildings) {
  MapOptions options;
  options.rectangle = kArea;
  // Two workers, yet the landblocks still come back in id order: west first, then east.
  options.jobs = 2;
  auto map = gather_map(world_->inputs(), options);
  ASSERT_TRUE(map) << map.error().report();
  ASSERT_EQ(map->landblocks.size(), 2u);
  EXPECT_FALSE(map->overview);
  EXPECT_FALSE(map->compared);

  const MapLandblock& west = map->landblocks[0];
  EXPECT_EQ(west.id, kWest);
  ASSERT_TRUE(west.heights);
  EXPECT_EQ((*west.heights)[0], 0.0f);
  // Nine heights per column, so index 8 * 9 is row 0 of column 8.
  EXPECT_EQ((*west.heights)[8 * 9], 160.0f);  // column 8: table entry 80
  // One bit per cell; only bit 18, written as 8 * 2 + 2, is set, so exactly one cell is a road.
  EXPECT_EQ(west.road_cells, std::uint64_t{1} << (8 * 2 + 2));
  ASSERT_EQ(west.buildings.size(), 1u);
  EXPECT_EQ(west.buildings[0], (scenery::Footprint{122.0f, 126.0f, 142.0f, 138.0f}));

  // Every line the bake gives, in its order, and nothing else.
  for (const MapLandblock& landblock : map->landblocks) {
    const std::string text = baked_text(*world_, landblock.id);
    const std::vector<std::string_view> lines = landblock_files::split_lines(text);
    // Guards against a vacuous comparison if the bake were to place nothing.
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(landblock.placements.size(), lines.size());
    EXPECT_EQ(landblock.placement_count, lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(landblock.placements[i].line, lines[i]);
      EXPECT_FALSE(landblock.placements[i].differs);
    }
    // Without diff_dir nothing is compared, so no placement differs and no landblock drifts.
    EXPECT_EQ(landblock.drift, LandblockDrift::kNone);
  }
  // The bush on the road cell's corner vertex is not placed.
  for (const MapPlacement& placement : map->landblocks[0].placements) {
    EXPECT_FALSE(placement.x == 48.0 && placement.y == 48.0);
  }
}

TEST_F(MapAreaTest, ComparedWithAnotherBakeMarksTheLandblocksAndPlacementsThatDiffer) {
  const std::string west = baked_text(*world_, kWest);
  const std::string east = baked_text(*world_, kEast);
  const std::vector<std::string_view> east_lines = landblock_files::split_lines(east);
  const std::string first(east_lines[0]);
  std::string moved = first;
  const std::size_t x_at = moved.find("\"x\":");
  // Replaces x's member up to the next comma, so the moved line differs from the first line only
  // in x.
  moved.replace(x_at, moved.find(',', x_at) - x_at, "\"x\":99.000000");
  std::string east_changed = east;
  east_changed.replace(0, first.size(), moved);
  // A holds every line of B plus a second copy of the first. Matching counts copies, so only the
  // extra one, at index east_lines.size(), is marked.
  std::string east_repeated = east + first + "\n";

  const struct {
    const char* name;
    std::optional<std::string> a;  // the east landblock's file on each side; none: no file
    std::optional<std::string> b;
    LandblockDrift drift;
    std::vector<std::size_t> differing_a;  // indices of A's placements marked
    std::vector<std::string> only_b;       // B's lines that A lacks
  } cases[] = {
      {"same", east, east, LandblockDrift::kNone, {}, {}},
      {"one line moved", east, east_changed, LandblockDrift::kDrifted, {0}, {moved}},
      {"a line repeated in A",
       east_repeated,
       east,
       LandblockDrift::kDrifted,
       {east_lines.size()},
       {}},
      {"only in A", east, std::nullopt, LandblockDrift::kMissingThere, {}, {}},
      {"only in B", std::nullopt, east, LandblockDrift::kMissingHere, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the east files left by the previous case, so a case meant to have no file really has
    // none.
    fs::remove(dir_ / "a" / landblock_files::landblock_file_name(kEast));
    fs::remove(dir_ / "b" / landblock_files::landblock_file_name(kEast));
    write("a", kWest, west);
    write("b", kWest, west);
    if (c.a) write("a", kEast, *c.a);
    if (c.b) write("b", kEast, *c.b);

    auto map = gather_map(world_->inputs(), compare_options());
    ASSERT_TRUE(map) << map.error().report();
    EXPECT_TRUE(map->compared);
    // West is written identically on both sides in every case, so only east can drift.
    EXPECT_EQ(map->landblocks[0].drift, LandblockDrift::kNone);
    const MapLandblock& landblock = map->landblocks[1];
    EXPECT_EQ(landblock.drift, c.drift);
    // baked is true only when A has a file for the landblock.
    EXPECT_EQ(landblock.baked, c.a.has_value());
    std::vector<std::size_t> differing;
    for (std::size_t i = 0; i < landblock.placements.size(); ++i) {
      if (landblock.placements[i].differs) differing.push_back(i);
    }
    EXPECT_EQ(differing, c.differing_a);
    std::vector<std::string> only_b;
    for (const MapPlacement& placement : landblock.other_placements) {
      only_b.push_back(placement.line);
    }
    EXPECT_EQ(only_b, c.only_b);
    // drifted counts the landblocks whose drift is not kNone, which here can only be east.
    EXPECT_EQ(map->drifted(), c.drift == LandblockDrift::kNone ? 0u : 1u);
  }
}

TEST_F(MapAreaTest, LeavesOutLinesThatAreNotPlacementLines) {
  const std::string west = baked_text(*world_, kWest);
  // Appends two lines the reader rejects, an object with too few members and text that is not
  // JSON; both are counted and left out of the placements.
  write("a", kWest, west + "{\"obj_id\":\"0x0100\"}\nnot json\n");
  MapOptions options;
  options.rectangle = kArea;
  options.bake_dir = (dir_ / "a").string();
  auto map = gather_map(world_->inputs(), options);
  ASSERT_TRUE(map) << map.error().report();
  EXPECT_EQ(map->landblocks[0].placements.size(), landblock_files::split_lines(west).size());
  EXPECT_EQ(map->malformed_lines(), 2u);
  // The east landblock has no file in the bake: drawn without placements.
  EXPECT_FALSE(map->landblocks[1].baked);
  EXPECT_TRUE(map->landblocks[1].placements.empty());
}

TEST_F(MapAreaTest, FailsNamingABakeDirectoryItCannotRead) {
  std::ofstream((dir_ / "file").string()) << "x";
  for (const fs::path& bad : {dir_ / "missing", dir_ / "file"}) {
    // Each bad path is tried first as bake_dir and then as diff_dir; the conditional picks which
    // member the assignment sets.
    for (bool as_diff : {false, true}) {
      MapOptions options;
      options.rectangle = kArea;
      (as_diff ? options.diff_dir : options.bake_dir) = bad.string();
      auto map = gather_map(world_->inputs(), options);
      ASSERT_FALSE(map);
      EXPECT_EQ(map.error().chain().front(), "read bake directory " + bad.string());
    }
  }
}

TEST_F(MapAreaTest, FailsNamingALandblockFileItCannotRead) {
  // A directory where the landblock's file should be.
  fs::create_directories(dir_ / "b" / landblock_files::landblock_file_name(kEast));
  auto map = gather_map(world_->inputs(), compare_options());
  ASSERT_FALSE(map);
  // The error names the landblock file's path inside b, not the directory.
  EXPECT_EQ(map.error().chain().front(),
            "read " + (dir_ / "b" / landblock_files::landblock_file_name(kEast)).string());
}

TEST_F(MapAreaTest, RefusesMoreThanItCanHold) {
  const std::string west = baked_text(*world_, kWest);
  const std::string east = baked_text(*world_, kEast);
  write("a", kWest, west);
  write("a", kEast, east);
  MapOptions options;
  options.rectangle = kArea;
  options.bake_dir = (dir_ / "a").string();

  // A landblock file above the limit: refused, naming it. Both may be above it: the first in id
  // order is named, whatever the workers' scheduling.
  options.jobs = 2;
  // One byte below west's size, so west is refused; the chain names the file and then the limit.
  options.max_file_bytes = west.size() - 1;
  auto map = gather_map(world_->inputs(), options);
  ASSERT_FALSE(map);
  EXPECT_EQ(map.error().chain(),
            (std::vector<std::string>{
                "read " + (dir_ / "a" / landblock_files::landblock_file_name(kWest)).string(),
                "larger than " + std::to_string(west.size() - 1) + " bytes: too large to draw"}));
  // A limit equal to the largest file passes, so a file exactly at the limit is allowed.
  options.max_file_bytes = std::max(west.size(), east.size());
  EXPECT_TRUE(gather_map(world_->inputs(), options)) << "files of at most the limit";

  // Each file fits, but not both.
  options.max_drawn_line_bytes = west.size() + east.size() - 1;
  map = gather_map(world_->inputs(), options);
  ASSERT_FALSE(map);
  EXPECT_TRUE(
      map.error().chain().front().starts_with("the area's placement lines come to more than"));
}

// Each line drawn costs its fixed size besides its bytes: a file of short or empty lines within
// the file limit is still refused, before it is split into lines, naming the file.
TEST_F(MapAreaTest, CountsEveryLineAgainstTheLimit) {
  const std::string west = baked_text(*world_, kWest);
  std::string short_lines;
  for (int i = 0; i < 30000; ++i) short_lines += "x\n";
  const struct {
    const char* name;
    std::string text;
    std::size_t refused_lines;  // 0: drawn
  } cases[] = {
      {"empty lines", std::string(60000, '\n'), 60000},
      {"one-character lines", short_lines, 30000},
      {"a baked landblock", west, 0},
      {"one line without its line feed", std::string(60000, 'x'), 0},
  };
  const std::string path = (dir_ / "a" / landblock_files::landblock_file_name(kWest)).string();
  for (const auto& c : cases) {
    write("a", kWest, c.text);
    MapOptions options;
    options.rectangle = kArea;
    options.bake_dir = (dir_ / "a").string();
    // Every case text is at most 60000 bytes, under this 65536-byte file limit, so only the
    // per-line cost can refuse a file.
    options.max_file_bytes = 64 * 1024;
    auto map = gather_map(world_->inputs(), options);
    // The number of lines decides: 60000 bytes as one line are drawn, while the same count of
    // bytes as 60000 empty lines is refused.
    if (c.refused_lines == 0) {
      EXPECT_TRUE(map) << c.name << ": " << map.error().report();
      continue;
    }
    ASSERT_FALSE(map) << c.name;
    // The chain names the file first, then gives the file's line count and byte size.
    EXPECT_EQ(
        map.error().chain(),
        (std::vector<std::string>{"read " + path, std::to_string(c.refused_lines) + " lines in " +
                                                      std::to_string(c.text.size()) +
                                                      " bytes come to more than 131072 bytes once "
                                                      "drawn: too large to draw"}))
        << c.name;
  }
}

TEST(MapArea, AreasWiderOrTallerThan32LandblocksAreOverviews) {
  const struct {
    area::Rectangle rectangle;
    bool overview;
  } cases[] = {
      {{0x0000, 0x1F1F}, false},  // 32 × 32
      {{0x0000, 0x201F}, true},   // 33 wide
      {{0x0000, 0x1F20}, true},   // 33 tall
      {{0x5050, 0x5050}, false}, {{0x0000, 0xFFFF}, true},
  };
  // The high byte of each id counts across and the low byte down: 0x0000 to 0x1F1F spans 32 each
  // way, and one more in either direction makes an overview.
  for (const auto& c : cases) {
    EXPECT_EQ(is_overview(c.rectangle), c.overview) << c.rectangle.first << ":" << c.rectangle.last;
  }
}

TEST(MapArea, ReadsAPlacementLineForDrawing) {
  // Non-finite values such as NaN and inf are read for drawing rather than rejected.
  auto placement = read_map_placement(
      "{\"obj_id\":\"0x0200000A\",\"x\":20.500000,\"y\":NaN,\"z\":1.000000,\"qw\":0.000000,"
      "\"qx\":0.000000,\"qy\":0.000000,\"qz\":1.000000,\"scale\":inf,\"source_cell_x\":0,"
      "\"source_cell_y\":5,\"source_obj_idx\":1}");
  ASSERT_TRUE(placement);
  EXPECT_EQ(placement->obj_id, 0x0200000Au);
  EXPECT_EQ(placement->x, 20.5);
  EXPECT_TRUE(std::isnan(placement->y));
  EXPECT_DOUBLE_EQ(placement->heading, std::acos(-1.0));  // qz 1, qw 0: a half turn
  EXPECT_TRUE(std::isinf(placement->scale));
  // A line missing members, and an empty line, give no placement.
  EXPECT_FALSE(read_map_placement("{\"obj_id\":\"0x0200000A\"}"));
  EXPECT_FALSE(read_map_placement(""));
}

}  // namespace
}  // namespace ostrevane::map
