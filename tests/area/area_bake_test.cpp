/*
 * Bakes the demo world's 13×13 ring through bake_area and checks the results against other
 * sources. Every file must match the determinism ring bake byte for byte, whatever the job count
 * or order. With the portable maths, the manifest must match a digest fixed at build time. The
 * tests also check that warm caches read no records again, that skipped records do not depend on
 * job count, and that an unwritable file ends the run with its path. The last test checks progress
 * reports and the per-landblock placement hook. The world is opened once per suite and shared
 * through static pointers.
 */
#include "area/area_bake.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "bake/landblock_file.h"
#include "bake/open_world.h"
#include "bake/ring_bake.h"
#include "demo_world/demo_world.h"
#include "digest/sha256.h"
#include "platform/paths.h"
#include "scenery/maths.h"
#include "test_support.h"

namespace ostrevane::area {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The order flag is set only by the first test, which asks for a reversed order with 2 jobs.
AreaBakeOptions with_jobs(std::size_t jobs, bool reverse_order = false) {
  AreaBakeOptions options;
  options.jobs = jobs;
  options.reverse_order = reverse_order;
  return options;
}

// The demo world, written once for all tests.
class DemoWorld : public ::testing::Test {
 protected:
  // Runs once for the suite. If opening fails, ASSERT_TRUE returns before world_ is set and it
  // stays null.
  static void SetUpTestSuite() {
    dir_ = new testing::TempDir;
    const demo::DemoWorld world = demo::make_demo_world({});
    auto opened = bake::open_world(dir_->write("portal.dat", world.portal).string(),
                                   dir_->write("cell.dat", world.cell).string());
    ASSERT_TRUE(opened);
    world_ = new bake::OpenWorld(std::move(*opened));
  }
  static void TearDownTestSuite() {
    delete world_;
    delete dir_;
  }

  static bake::BakeInputs inputs(const scenery::Maths& maths = scenery::system_maths()) {
    // Every bake uses the same opened region and archives; only the maths may differ.
    return {world_->region, world_->portal, world_->cell, maths};
  }

  // Bakes the ring into `out` (created here) and returns the result.
  static AreaBakeResult bake_ring(const fs::path& out, AreaBakeOptions options,
                                  const scenery::Maths& maths = scenery::system_maths()) {
    fs::create_directories(out);
    options.out_dir = out.string();
    // A fresh CachePool for each bake, so no cached record carries over between calls.
    CachePool caches;
    const std::vector<std::uint16_t> ids = bake::ring_landblock_ids();
    auto result = bake_area(inputs(maths), ids, options, caches);
    EXPECT_TRUE(result);
    // A failed bake has already been recorded by EXPECT_TRUE. The empty result then makes the size
    // and row checks fail too.
    return result ? std::move(*result) : AreaBakeResult{};
  }

  static testing::TempDir* dir_;
  static bake::OpenWorld* world_;
};

testing::TempDir* DemoWorld::dir_ = nullptr;
bake::OpenWorld* DemoWorld::world_ = nullptr;

TEST_F(DemoWorld, RingEqualsTheDeterminismRunForAnyJobsAndOrder) {
  // This is the determinism tool's own ring bake, the reference every area bake is compared with.
  const bake::RingLines run1 = bake::bake_ring_to_lines(world_->region, world_->portal,
                                                        world_->cell, bake::ring_landblock_ids());
  testing::TempDir out;
  const AreaBakeResult one = bake_ring(out.path() / "one", with_jobs(1));
  const AreaBakeResult three = bake_ring(out.path() / "three", with_jobs(3));
  const AreaBakeResult reversed = bake_ring(out.path() / "reversed", with_jobs(2, true));
  ASSERT_EQ(one.rows.size(), run1.size());
  // Rows must not depend on jobs or order, so parallel output keeps the ring's landblock order.
  EXPECT_EQ(one.rows, three.rows);
  EXPECT_EQ(one.rows, reversed.rows);
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < run1.size(); ++i) {
    const std::string name = bake::landblock_file_name(run1[i].id);
    // Byte for byte the determinism tool's file, whoever baked it.
    EXPECT_EQ(slurp(out.path() / "one" / name), run1[i].text) << name;
    EXPECT_EQ(slurp(out.path() / "three" / name), run1[i].text) << name;
    EXPECT_EQ(slurp(out.path() / "reversed" / name), run1[i].text) << name;
    EXPECT_EQ(one.rows[i].id, run1[i].id);
    EXPECT_EQ(one.rows[i].count, run1[i].count);
    // Each row's digest is the hex SHA-256 of the exact text written for that landblock.
    EXPECT_EQ(one.rows[i].text_digest, digest::to_hex(digest::sha256(run1[i].text)));
    total += run1[i].count;
  }
  // The area total equals the sum of the reference per-landblock counts.
  EXPECT_EQ(one.placements, total);
  // The manifest text must also be identical across job counts.
  EXPECT_EQ(format_manifest(make_manifest(one.rows, "system")),
            format_manifest(make_manifest(three.rows, "system")));
}

// With the portable maths the ring's files are the same bytes on every platform: the digest of
// its manifest (which holds the SHA-256 of every file as written) was obtained on Linux, and the
// Windows build's suite checks it too.
TEST_F(DemoWorld, RingWithThePortableMathsIsTheSameOnEveryPlatform) {
  // The expected digest is fixed when the build is configured.
  constexpr std::string_view kManifestDigest = OSTREVANE_PORTABLE_RING_MANIFEST_SHA256;
  const scenery::Maths& portable = **scenery::maths_named("portable");
  testing::TempDir out;
  const AreaBakeResult result = bake_ring(out.path(), with_jobs(2), portable);
  // The ring holds 13×13 = 169 landblocks.
  ASSERT_EQ(result.rows.size(), 169u);
  for (const ManifestRow& row : result.rows) {
    const std::string name = bake::landblock_file_name(row.id);
    // Checks each row's digest against the bytes actually on disk, before the manifest built from
    // those rows is digested.
    EXPECT_EQ(digest::to_hex(digest::sha256(slurp(out.path() / name))), row.text_digest) << name;
  }
  const std::string manifest = format_manifest(make_manifest(result.rows, "portable"));
  EXPECT_EQ(digest::to_hex(digest::sha256(manifest)), kManifestDigest) << manifest;
}

TEST_F(DemoWorld, WarmCachesReadNothingAgain) {
  CachePool caches;
  const std::vector<std::uint16_t> ids = bake::ring_landblock_ids();
  // With 1 job, worker 0's caches hold every record read.
  auto cold = bake_area(inputs(), ids, with_jobs(1), caches);
  ASSERT_TRUE(cold);
  const std::size_t scenes_read = caches.worker(0).scenes.records_read();
  const std::size_t models_read = caches.worker(0).meshes.records_read();
  // The cold run must have read scenes, or the unchanged counts below would prove nothing.
  EXPECT_GT(scenes_read, 0u);
  auto warm = bake_area(inputs(), ids, with_jobs(1), caches);
  ASSERT_TRUE(warm);
  EXPECT_EQ(warm->rows, cold->rows);
  // The second bake reuses the filled pool, so the read counters stay where the cold run left
  // them.
  EXPECT_EQ(caches.worker(0).scenes.records_read(), scenes_read);
  EXPECT_EQ(caches.worker(0).meshes.records_read(), models_read);
}

TEST_F(DemoWorld, SkippedRecordsAreTheSameForAnyJobs) {
  CachePool one;
  CachePool four;
  const std::vector<std::uint16_t> ids = bake::ring_landblock_ids();
  ASSERT_TRUE(bake_area(inputs(), ids, with_jobs(1), one));
  ASSERT_TRUE(bake_area(inputs(), ids, with_jobs(4), four));
  // Records skipped by 1 worker and by 4 workers must be the same, however the landblocks were
  // shared out.
  EXPECT_EQ(one.skipped().records(), four.skipped().records());
}

TEST_F(DemoWorld, AnUnwritableFileEndsTheRunNamingItsPath) {
  testing::TempDir out;
  // A directory where the first landblock's file should go.
  const fs::path blocker = out.path() / bake::landblock_file_name(bake::ring_landblock_ids()[0]);
  // A directory where the ring's first file should go makes that write fail.
  fs::create_directories(blocker);
  CachePool caches;
  const std::vector<std::uint16_t> ids = bake::ring_landblock_ids();
  AreaBakeOptions options = with_jobs(2);
  options.out_dir = out.path().string();
  const auto result = bake_area(inputs(), ids, options, caches);
  ASSERT_FALSE(result);
  // Named as the bake names it: the output directory as passed, a slash, the file's name.
  EXPECT_EQ(result.error().chain().front(),
            "write " + platform::join_path(*options.out_dir, blocker.filename().string()));
}

TEST_F(DemoWorld, ProgressIsReportedAndAdjustedPlacementsReachTheRows) {
  const std::vector<std::uint16_t> ids = bake::ring_landblock_ids();
  AreaBakeOptions options = with_jobs(2);
  std::size_t last_done = 0;
  // Every report carries the full count, and done never goes down.
  options.on_progress = [&](const Progress& progress) {
    EXPECT_EQ(progress.total, ids.size());
    EXPECT_GE(progress.done, last_done);
    last_done = progress.done;
  };
  options.adjust_placements = [](std::uint16_t id, std::vector<scenery::Placement>& placements) {
    // Drops one placement of 0xA9B4 only. The checks below need that landblock to have at least
    // one placement.
    if (id == 0xA9B4 && !placements.empty()) placements.pop_back();
  };
  CachePool caches;
  auto adjusted = bake_area(inputs(), ids, options, caches);
  CachePool fresh;
  auto plain = bake_area(inputs(), ids, with_jobs(2), fresh);
  ASSERT_TRUE(adjusted && plain);
  // The last report must count every landblock as done.
  EXPECT_EQ(last_done, ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // A row must differ from the plain bake exactly when its id is 0xA9B4.
    EXPECT_EQ(adjusted->rows[i] == plain->rows[i], ids[i] != 0xA9B4) << std::hex << ids[i];
  }
}

}  // namespace
}  // namespace ostrevane::area
