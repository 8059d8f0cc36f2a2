#include "parallel_bake/area_bake.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "area/area.h"
#include "bake/open_world.h"
#include "bake_manifest/manifest.h"
#include "demo_world/demo_world.h"
#include "digest/sha256.h"
#include "landblock_files/landblock_file.h"
#include "landblock_files/landblock_lines.h"
#include "platform/paths.h"
#include "scenery/maths_library.h"
#include "test_support.h"

namespace ostrevane::parallel_bake {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

AreaBakeOptions with_jobs(std::size_t jobs, bool reverse_order = false) {
  AreaBakeOptions options;
  options.jobs = jobs;
  options.reverse_order = reverse_order;
  return options;
}

// The demo world, written once for all tests.
class DemoWorld : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testing::TempDir;
    const demo_world::DemoWorld world = demo_world::make_demo_world({});
    auto opened = bake::open_world(dir_->write("portal.dat", world.portal).string(),
                                   dir_->write("cell.dat", world.cell).string());
    ASSERT_TRUE(opened);
    world_ = new bake::OpenWorld(std::move(*opened));
  }
  static void TearDownTestSuite() {
    delete world_;
    delete dir_;
  }

  static bake::BakeInputs inputs(const scenery::MathsLibrary& maths = scenery::system_maths()) {
    return {world_->region, world_->portal, world_->cell, maths};
  }

  // Bakes the ring into `out` (created here) and returns the result.
  static AreaBakeResult bake_ring(const fs::path& out, AreaBakeOptions options,
                                  const scenery::MathsLibrary& maths = scenery::system_maths()) {
    fs::create_directories(out);
    options.out_dir = out.string();
    CachePool caches;
    const std::vector<std::uint16_t> ids = area::landblock_ids(area::kRing);
    auto result = bake_area(inputs(maths), ids, options, caches);
    EXPECT_TRUE(result);
    return result ? std::move(*result) : AreaBakeResult{};
  }

  static testing::TempDir* dir_;
  static bake::OpenWorld* world_;
};

testing::TempDir* DemoWorld::dir_ = nullptr;
bake::OpenWorld* DemoWorld::world_ = nullptr;

TEST_F(DemoWorld, RingEqualsTheDeterminismRunForAnyJobsAndOrder) {
  // The determinism tool's run: landblock after landblock on one thread, with one set of caches.
  std::vector<landblock_files::LandblockLines> run1;
  bake::BakeCaches sequential;
  for (const std::uint16_t id : area::landblock_ids(area::kRing)) {
    run1.push_back(landblock_files::landblock_lines(
        id, bake::bake_landblock_from_archives(inputs(), sequential, id)));
  }
  testing::TempDir out;
  const AreaBakeResult one = bake_ring(out.path() / "one", with_jobs(1));
  const AreaBakeResult three = bake_ring(out.path() / "three", with_jobs(3));
  const AreaBakeResult reversed = bake_ring(out.path() / "reversed", with_jobs(2, true));
  ASSERT_EQ(one.rows.size(), run1.size());
  EXPECT_EQ(one.rows, three.rows);
  EXPECT_EQ(one.rows, reversed.rows);
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < run1.size(); ++i) {
    const std::string name = landblock_files::landblock_file_name(run1[i].id);
    // Byte for byte the determinism tool's file, whoever baked it.
    EXPECT_EQ(slurp(out.path() / "one" / name), run1[i].text) << name;
    EXPECT_EQ(slurp(out.path() / "three" / name), run1[i].text) << name;
    EXPECT_EQ(slurp(out.path() / "reversed" / name), run1[i].text) << name;
    EXPECT_EQ(one.rows[i].id, run1[i].id);
    EXPECT_EQ(one.rows[i].count, run1[i].count);
    EXPECT_EQ(one.rows[i].text_digest, digest::to_hex(digest::sha256(run1[i].text)));
    total += run1[i].count;
  }
  EXPECT_EQ(one.placements, total);
  EXPECT_EQ(bake_manifest::format_manifest(bake_manifest::make_manifest(one.rows, "system")),
            bake_manifest::format_manifest(bake_manifest::make_manifest(three.rows, "system")));
}

// With the portable maths the ring's files are the same bytes on every platform: the digest of
// its manifest (which holds the SHA-256 of every file as written) was obtained on x86-64 Linux,
// and the suites of the Windows, 64-bit ARM and 32-bit x86 builds check it too (on one job, which
// starts no thread).
TEST_F(DemoWorld, RingWithThePortableMathsIsTheSameOnEveryPlatform) {
  constexpr std::string_view kManifestDigest = OSTREVANE_PORTABLE_RING_MANIFEST_SHA256;
  const scenery::MathsLibrary& portable = scenery::portable_maths();
  testing::TempDir out;
  const AreaBakeResult result = bake_ring(out.path(), with_jobs(1), portable);
  ASSERT_EQ(result.rows.size(), 169u);
  for (const bake_manifest::ManifestRow& row : result.rows) {
    const std::string name = landblock_files::landblock_file_name(row.id);
    EXPECT_EQ(digest::to_hex(digest::sha256(slurp(out.path() / name))), row.text_digest) << name;
  }
  const std::string manifest =
      bake_manifest::format_manifest(bake_manifest::make_manifest(result.rows, "portable"));
  EXPECT_EQ(digest::to_hex(digest::sha256(manifest)), kManifestDigest) << manifest;
}

TEST_F(DemoWorld, WarmCachesReadNothingAgain) {
  CachePool caches;
  const std::vector<std::uint16_t> ids = area::landblock_ids(area::kRing);
  auto cold = bake_area(inputs(), ids, with_jobs(1), caches);
  ASSERT_TRUE(cold);
  const std::size_t scenes_read = caches.worker(0).scenes.records_read();
  const std::size_t models_read = caches.worker(0).meshes.records_read();
  EXPECT_GT(scenes_read, 0u);
  auto warm = bake_area(inputs(), ids, with_jobs(1), caches);
  ASSERT_TRUE(warm);
  EXPECT_EQ(warm->rows, cold->rows);
  EXPECT_EQ(caches.worker(0).scenes.records_read(), scenes_read);
  EXPECT_EQ(caches.worker(0).meshes.records_read(), models_read);
}

TEST_F(DemoWorld, SkippedRecordsAreTheSameForAnyJobs) {
  CachePool one;
  CachePool four;
  const std::vector<std::uint16_t> ids = area::landblock_ids(area::kRing);
  ASSERT_TRUE(bake_area(inputs(), ids, with_jobs(1), one));
  ASSERT_TRUE(bake_area(inputs(), ids, with_jobs(4), four));
  EXPECT_EQ(one.skipped().records(), four.skipped().records());
}

TEST_F(DemoWorld, AnUnwritableFileEndsTheRunNamingItsPath) {
  testing::TempDir out;
  // A directory where the first landblock's file should go.
  const fs::path blocker =
      out.path() / landblock_files::landblock_file_name(area::landblock_ids(area::kRing)[0]);
  fs::create_directories(blocker);
  CachePool caches;
  const std::vector<std::uint16_t> ids = area::landblock_ids(area::kRing);
  AreaBakeOptions options = with_jobs(2);
  options.out_dir = out.path().string();
  const auto result = bake_area(inputs(), ids, options, caches);
  ASSERT_FALSE(result);
  // Named as the bake names it: the output directory as passed, a slash, the file's name.
  EXPECT_EQ(result.error().chain().front(),
            "write " + platform::join_path(*options.out_dir, blocker.filename().string()));
}

TEST_F(DemoWorld, ProgressIsReportedAndAdjustedPlacementsReachTheRows) {
  const std::vector<std::uint16_t> ids = area::landblock_ids(area::kRing);
  AreaBakeOptions options = with_jobs(2);
  std::size_t last_done = 0;
  options.on_progress = [&](const Progress& progress) {
    EXPECT_EQ(progress.total, ids.size());
    EXPECT_GE(progress.done, last_done);
    last_done = progress.done;
  };
  options.adjust_placements = [](std::uint16_t id, std::vector<scenery::Placement>& placements) {
    if (id == 0xA9B4 && !placements.empty()) placements.pop_back();
  };
  CachePool caches;
  auto adjusted = bake_area(inputs(), ids, options, caches);
  CachePool fresh;
  auto plain = bake_area(inputs(), ids, with_jobs(2), fresh);
  ASSERT_TRUE(adjusted && plain);
  EXPECT_EQ(last_done, ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(adjusted->rows[i] == plain->rows[i], ids[i] != 0xA9B4) << std::hex << ids[i];
  }
}

}  // namespace
}  // namespace ostrevane::parallel_bake
