/*
 * Drives Service::respond directly, with no server, over a two-landblock world written as archive
 * files to a temporary directory. The fixture writes the archives in SetUp and opens World and
 * Service in start. start_compared first bakes one directory and writes an altered copy of one
 * landblock to another, so the drift views have something to show. Tiles are decoded into a
 * Picture and checked pixel by pixel against the renderer's colour functions; JSON answers are
 * parsed and checked field by field.
 */
#include "serve/service.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "bake/landblock_bake.h"
#include "inspect/record_json.h"
#include "landblock_files/landblock_file.h"
#include "landblock_files/landblock_lines.h"
#include "map/map_world.h"
#include "serve/internal/tile_render.h"
#include "test_support.h"

namespace ostrevane::serve {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace ostrevane::map::testing;

// A decoded tile as packed RGB rows; only width is kept, since indexing needs nothing else.
struct Picture {
  unsigned width = 0;
  std::vector<std::uint8_t> pixels;

  Rgb at(unsigned x, unsigned y) const {
    // Three bytes a pixel and width pixels a row; std::size_t{y} widens before the multiply.
    const std::size_t i = (std::size_t{y} * width + x) * 3;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }
};

// EXPECT is used because gtest's ASSERT macros only work in functions that return void; the image
// is read as RGB to match Picture::at.
Picture decode(const std::string& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
  image.format = PNG_FORMAT_RGB;
  Picture picture;
  picture.width = image.width;
  picture.pixels.resize(PNG_IMAGE_SIZE(image));
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr));
  return picture;
}

// The map tests' world (landblocks 0x1010 and 0x1110, bushes on every vertex, a road cell and a
// house in 0x1010) in archive files, served; optionally from a bake directory compared with
// another.
class ServiceTest : public ::testing::Test {
 protected:
  // Each test gets fresh archives in its own temporary directory before start opens them.
  void SetUp() override {
    write_file("client_portal.dat", map_portal_archive());
    write_file("client_cell_1.dat", map_cell_archive());
  }

  void write_file(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream((dir_ / name).string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }

  static void write_text(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path.string(), std::ios::binary) << text;
  }

  // Bakes the landblock from a separately built map world, giving text that seeds bake directories
  // and that placement lines are compared with.
  std::string baked_text(std::uint16_t id) {
    auto mw = make_map_world();
    bake::BakeCaches caches;
    return landblock_files::landblock_lines(
               id, bake::bake_landblock_from_archives(mw->inputs(), caches, id))
        .text;
  }

  // Must run before any respond call, since service_ stays null until it does; the ASSERTs return
  // early from here, so a failed open leaves world_ and service_ unset.
  void start(WorldOptions options = {}) {
    auto archives = bake::open_world((dir_ / "client_portal.dat").string(),
                                     (dir_ / "client_cell_1.dat").string());
    ASSERT_TRUE(archives);
    auto world = World::open(std::move(*archives), scenery::system_maths(), std::move(options));
    ASSERT_TRUE(world);
    world_ = std::move(*world);
    service_ = std::make_unique<Service>(*world_,
                                         WorldCaption{"portal", "cell", "bake", {}, "system", "1"});
  }

  // Serves from bake directory "here", compared with "other": 0x1010's third line moved by
  // one in its last decimal, 0x1110 held by "here" alone.
  void start_compared() {
    const std::string west = baked_text(kWest);
    write_text(dir_ / "here" / landblock_files::landblock_file_name(kWest), west);
    write_text(dir_ / "here" / landblock_files::landblock_file_name(kEast), baked_text(kEast));
    std::vector<std::string_view> lines = landblock_files::split_lines(west);
    std::string changed;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::string line(lines[i]);
      if (i == 2) {
        // Two characters back from "y": skips the comma and lands on x's last digit, which assumes
        // x is written directly before y.
        const std::size_t at = line.find("\"y\":") - 2;  // the last digit of x
        // Rules out 9, whose increment would give ':' instead of carrying into the next digit.
        ASSERT_NE(line[at], '9');
        ++line[at];
      }
      changed += line + "\n";
    }
    // Only the west landblock is written to other, so east is missing there.
    write_text(dir_ / "other" / landblock_files::landblock_file_name(kWest), changed);
    WorldOptions options;
    options.bake_dir = (dir_ / "here").string();
    options.diff_dir = (dir_ / "other").string();
    start(std::move(options));
  }

  // The status is reported together with the body before parsing, because json::parse throws on an
  // error body that is not JSON.
  json get_json(const std::string& path, const std::string& query = "") {
    Response response = service_->respond("GET", path, query);
    EXPECT_EQ(response.status, 200) << path << ": " << response.body;
    EXPECT_EQ(response.content_type, "application/json");
    return json::parse(response.body);
  }

  Picture get_tile(const std::string& path) {
    Response response = service_->respond("GET", path, "");
    EXPECT_EQ(response.status, 200) << path << ": " << response.body;
    EXPECT_EQ(response.content_type, "image/png");
    return decode(response.body);
  }

  ostrevane::testing::TempDir temp_;
  // A reference into temp_; it is valid only because temp_ is declared, and so constructed, first.
  const fs::path& dir_ = temp_.path();
  std::unique_ptr<World> world_;
  std::unique_ptr<Service> service_;
};

TEST_F(ServiceTest, OverviewTilesShadeEachLandblockByItsSummary) {
  start();
  const json west = get_json("/api/landblock/1010");
  // zoom 4: 16 pixels a landblock; 0x1010 is the bottom-left square of tile (1, 14)
  const Picture tile = get_tile("/tiles/density/4/1/14.png");
  // At zoom 4 a 256-pixel tile holds 16 by 16 landblocks. Column 1 covers x 0x10 to 0x1F, and row
  // 14 covers y 0x1F down to 0x10 from the top, so (8, 248) is the centre of 0x1010. (8, 200) is
  // three squares up, at 0x1013, and (24, 248) is 0x1110.
  EXPECT_EQ(tile.at(8, 248), density_colour(west["placements"].get<std::uint32_t>()));
  EXPECT_EQ(tile.at(8, 200), kNoTerrainColour);  // 0x1013: no terrain
  const Picture heights = get_tile("/tiles/height/4/1/14.png");
  EXPECT_NE(heights.at(8, 248), heights.at(24, 248)) << "0x1110 lies higher than 0x1010";
}

TEST_F(ServiceTest, DetailTilesDrawTerrainRoadsBuildingsAndPlacements) {
  start();
  // zoom 8: landblock 0x1010 is tile (16, 239), 4/3 pixels a unit, north up
  const Picture tile = get_tile("/tiles/density/8/16/239.png");
  const auto pixel = [&](double x, double y) {
    // A 192-unit landblock fills the 256-pixel tile, hence 4/3; y is flipped because pixel rows
    // grow southward.
    return tile.at(static_cast<unsigned>(x * 4 / 3), static_cast<unsigned>((192 - y) * 4 / 3));
  };
  EXPECT_EQ(pixel(kHouseX, kHouseY), kBuildingColour);
  EXPECT_EQ(pixel(60, 60), kRoadColour) << "the road cell 48 to 72";
  EXPECT_EQ(pixel(24, 24), kGfxColour) << "the bush on vertex (1, 1)";
  // (30, 6) lies in the 24-unit cell of vertex x 1, y 0, whose height is read at index 9·x + y.
  EXPECT_EQ(pixel(30, 6),
            height_colour(world_->detail(kWest).value()->map.heights.value()[9 * 1 + 0],
                          world_->height_range()));
  // the same request again comes from the cache, byte for byte
  EXPECT_EQ(service_->respond("GET", "/tiles/density/8/16/239.png", "").body,
            service_->respond("GET", "/tiles/density/8/16/239.png", "").body);
  // At least one hit shows the repeated request did not render afresh.
  EXPECT_GE(service_->tile_cache_stats().hits, 1u);
}

TEST_F(ServiceTest, ExplainsALandblockAndAPlacement) {
  start();
  const json west = get_json("/api/landblock/1010");
  EXPECT_EQ(west["id"], "0x1010");
  EXPECT_EQ(west["road_cells"], 1);
  ASSERT_EQ(west["buildings"].size(), 1u);
  EXPECT_EQ(west["buildings"][0]["model"], "0x01000002");
  EXPECT_TRUE(west["skipped"].empty());

  const json first = get_json("/api/placement/1010/1");
  const std::string text = baked_text(kWest);
  EXPECT_EQ(first["text"], std::string(landblock_files::split_lines(text)[0]));
  EXPECT_EQ(first["scene"], "0x12000001");
  EXPECT_EQ(first["source_vertex"]["x"], 0);
  EXPECT_EQ(first["values"]["obj_id"], "0x01000001");
  // the model's record as ostrevane-dat show writes it
  auto mw = make_map_world();
  auto bytes = mw->portal->get_file(kBushId);
  ASSERT_TRUE(bytes);
  auto shown =
      inspect::record_json(inspect::RecordKind::kGfxObj, *bytes, inspect::JsonLayout::kCompact);
  ASSERT_TRUE(shown);
  EXPECT_EQ(first["model"], json::parse(*shown));
  EXPECT_FALSE(first.contains("building")) << "vertex (0, 0) is far from the house";

  // the bush beside the house names it
  const json beside = get_json("/api/pick", "x=16.75&y=16.625&r=0.05");  // (144, 120)
  EXPECT_EQ(beside["kind"], "placement");
  EXPECT_EQ(beside["x"], 144.0);
  ASSERT_TRUE(beside.contains("building"));
  EXPECT_EQ(beside["building"]["model"], "0x01000002");
  // nothing within reach: the landblock
  EXPECT_EQ(get_json("/api/pick", "x=16.5625&y=16.5&r=0.01")["kind"], "landblock");

  // Well-formed ids that name nothing give 404 rather than 400: a line past the end and records
  // absent from the archives.
  EXPECT_EQ(service_->respond("GET", "/api/placement/1010/999", "").status, 404);
  EXPECT_EQ(service_->respond("GET", "/api/record/05000000", "").status, 404);
  EXPECT_EQ(service_->respond("GET", "/api/record/01000099", "").status, 404);
}

TEST_F(ServiceTest, SearchFindsLandblocksPlacementsAndModels) {
  start();
  (void)world_->summary(kWest);
  (void)world_->summary(kEast);
  EXPECT_EQ(get_json("/api/search", "q=0x1110")["kind"], "landblock");
  EXPECT_EQ(get_json("/api/search", "q=1010%3A2")["line"], 2);
  const json model = get_json("/api/search", "q=0x01000001");
  // holding is 2 although bushes stand on every vertex, so it counts landblocks rather than
  // placements.
  EXPECT_EQ(model["holding"], 2);
  EXPECT_EQ(model["first"]["landblock"], "0x1010");
  EXPECT_EQ(service_->respond("GET", "/api/search", "q=where").status, 400);
}

TEST_F(ServiceTest, ComparedWithAnotherBakeListsAndMarksTheDrift) {
  start_compared();
  for (std::uint16_t id : {kWest, kEast}) (void)world_->summary(id);
  const json drift = get_json("/api/drift");
  // 0x1010 drifted by its altered line and 0x1110 by being absent from other.
  ASSERT_EQ(drift["drifted"], 2);
  EXPECT_EQ(drift["landblocks"][0]["id"], "0x1010");
  EXPECT_EQ(drift["landblocks"][0]["drift"], "drifted");
  // The one-digit change to x is graded as a drift of 1e-6.
  EXPECT_EQ(drift["landblocks"][0]["colour"], css_colour(drift_colour(1e-6)));
  EXPECT_EQ(drift["landblocks"][0]["placements"].size(), 1u);
  EXPECT_EQ(drift["landblocks"][1]["drift"], "missing from the other bake");

  const json third = get_json("/api/placement/1010/3");
  EXPECT_TRUE(third["compared"]["differs"]);
  ASSERT_EQ(third["compared"]["members"].size(), 1u);
  EXPECT_EQ(third["compared"]["members"][0]["member"], "x");
  EXPECT_NE(third["compared"]["other_text"], third["text"]);
  EXPECT_FALSE(get_json("/api/placement/1010/1")["compared"]["differs"]);

  // the drift layer frames the landblock in the colour of its drift
  const Picture tile = get_tile("/tiles/drift/8/16/239.png");
  // x = 3 is 2.25 units in from the landblock's west edge, inside the frame drawn in the drift
  // colour.
  EXPECT_EQ(tile.at(3, 48), drift_colour(1e-6));
}

TEST_F(ServiceTest, AFailureIsAnErrorResponseAndTheServiceGoesOn) {
  // 200 bytes against a max_file_bytes of 100 makes reading 0x1010's bake file fail.
  write_text(dir_ / "here" / landblock_files::landblock_file_name(kWest), std::string(200, 'x'));
  WorldOptions options;
  options.bake_dir = (dir_ / "here").string();
  options.max_file_bytes = 100;
  start(std::move(options));
  Response landblock = service_->respond("GET", "/api/landblock/1010", "");
  EXPECT_EQ(landblock.status, 500);
  EXPECT_NE(landblock.body.find("0x1010.scenery.jsonl"), std::string::npos) << landblock.body;
  EXPECT_EQ(service_->respond("GET", "/tiles/density/8/16/239.png", "").status, 500);
  // The failure is kept as the summary's error, while the requests below still succeed.
  EXPECT_EQ(world_->summary(kWest).error.empty(), false);
  // the rest is served
  EXPECT_EQ(service_->respond("GET", "/api/landblock/1110", "").status, 200);
  Response page = service_->respond("GET", "/", "");
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("<html"), std::string::npos);
  EXPECT_EQ(service_->respond("GET", "/assets/leaflet.js", "").status, 200);
  EXPECT_EQ(service_->respond("GET", "/assets/index.html", "").status, 404);
  EXPECT_EQ(service_->respond("GET", "/assets/../CMakeLists.txt", "").status, 400);
}

TEST_F(ServiceTest, ManyThreadsAtOnceGetTheSameAnswers) {
  start();
  // Computed on one thread first, as the reference that every concurrent answer must match byte
  // for byte.
  const std::string expected = service_->respond("GET", "/tiles/density/8/16/239.png", "").body;
  std::vector<std::jthread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i) {
        // Zooms 5 to 8 vary by thread and turn, so threads ask for the same height tiles at
        // overlapping times.
        const std::string z = std::to_string(5 + (i + t) % 4);
        if (service_->respond("GET", "/tiles/height/" + z + "/0/0.png", "").status != 200) ++wrong;
        if (service_->respond("GET", "/tiles/density/8/16/239.png", "").body != expected) ++wrong;
        if (service_->respond("GET", "/api/landblock/1010", "").status != 200) ++wrong;
      }
    });
  }
  // Clearing joins every jthread, so all counts are final before wrong is read.
  threads.clear();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace ostrevane::serve
