/*
 * Bakes the demo world's ring through bake_area and checks the result against a plain one-thread
 * bake of each landblock. The checks cover the rows and files being the same for any number of
 * jobs or order, a fixed manifest digest with the portable maths, cache reuse, skipped records,
 * the exact float form, a write failure, and the progress and placement hooks. The demo world is
 * written and opened once per suite into static members. Each bake gets its own output directory
 * and, unless a test says otherwise, its own CachePool.
 */
#include "parallel_bake/area_bake.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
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

// A file that cannot be opened gives an empty string, so a comparison with the expected text fails
// and does not throw.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every other option keeps its default, out_dir included; bake_ring sets that, and tests that call
// bake_area directly either set it or write no files.
AreaBakeOptions with_jobs(std::size_t jobs, bool reverse_order = false) {
  AreaBakeOptions options;
  options.jobs = jobs;
  options.reverse_order = reverse_order;
  return options;
}

// The demo world, written once for all tests.
class DemoWorld : public ::testing::Test {
 protected:
  // The archives are written as real files in a directory that lives for the whole suite, because
  // open_world takes paths. If opening fails, the ASSERT returns early and world_ stays null.
  static void SetUpTestSuite() {
    dir_ = new testing::TempDir;
    const demo_world::DemoWorld world = demo_world::make_demo_world({});
    auto opened = bake::open_world(dir_->write("portal.dat", world.portal).string(),
                                   dir_->write("cell.dat", world.cell).string());
    ASSERT_TRUE(opened);
    world_ = new bake::OpenWorld(std::move(*opened));
  }
  // world_ is deleted before dir_, so the opened world is destroyed before the directory holding
  // its files.
  static void TearDownTestSuite() {
    delete world_;
    delete dir_;
  }

  // The inputs borrow the suite's world, so they are valid only between SetUpTestSuite and
  // TearDownTestSuite. The maths library is chosen per call, with the system one by default.
  static bake::BakeInputs inputs(const scenery::MathsLibrary& maths = scenery::system_maths()) {
    return {world_->region, world_->portal, world_->cell, maths};
  }

  // Bakes the ring into `out` (created here) and returns the result.
  static AreaBakeResult bake_ring(const fs::path& out, AreaBakeOptions options,
                                  const scenery::MathsLibrary& maths = scenery::system_maths()) {
    // The out_dir set here replaces any in the options. The fresh CachePool keeps each bake from
    // reusing another's records. A failed bake records a test failure and returns an empty result,
    // so the size checks after it fail too.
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
  // One BakeCaches is shared by every landblock, in ring order, which is the run every parallel
  // bake must match.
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
  // Row vectors compare whole, so the id, count and digests of each row, and the row order, must
  // not depend on the number of jobs or on reverse_order.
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
    // text_digest is the lowercase hex SHA-256 of the file's text, checked here against the text
    // baked in memory.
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
  // The expected digest is given by the build as a string constant. The manifest is formatted with
  // the label "portable", so the label is part of what is hashed.
  constexpr std::string_view kManifestDigest = OSTREVANE_PORTABLE_RING_MANIFEST_SHA256;
  const scenery::MathsLibrary& portable = scenery::portable_maths();
  testing::TempDir out;
  const AreaBakeResult result = bake_ring(out.path(), with_jobs(1), portable);
  ASSERT_EQ(result.rows.size(), 169u);
  for (const bake_manifest::ManifestRow& row : result.rows) {
    const std::string name = landblock_files::landblock_file_name(row.id);
    // Each row's digest must match the bytes actually on disk, not only the text as it was baked.
    EXPECT_EQ(digest::to_hex(digest::sha256(slurp(out.path() / name))), row.text_digest) << name;
  }
  const std::string manifest =
      bake_manifest::format_manifest(bake_manifest::make_manifest(result.rows, "portable"));
  EXPECT_EQ(digest::to_hex(digest::sha256(manifest)), kManifestDigest) << manifest;
}

TEST_F(DemoWorld, WarmCachesReadNothingAgain) {
  CachePool caches;
  const std::vector<std::uint16_t> ids = area::landblock_ids(area::kRing);
  // With one job all work goes to worker 0, so its caches hold every record the ring needed.
  auto cold = bake_area(inputs(), ids, with_jobs(1), caches);
  ASSERT_TRUE(cold);
  const std::size_t scenes_read = caches.worker(0).scenes.records_read();
  const std::size_t models_read = caches.worker(0).meshes.records_read();
  EXPECT_GT(scenes_read, 0u);
  auto warm = bake_area(inputs(), ids, with_jobs(1), caches);
  ASSERT_TRUE(warm);
  EXPECT_EQ(warm->rows, cold->rows);
  // The second bake uses the same pool. Equal read counts show that every scene and mesh came from
  // the cache, and equal rows show that the cached records give the same output.
  EXPECT_EQ(caches.worker(0).scenes.records_read(), scenes_read);
  EXPECT_EQ(caches.worker(0).meshes.records_read(), models_read);
}

TEST_F(DemoWorld, SkippedRecordsAreTheSameForAnyJobs) {
  CachePool one;
  CachePool four;
  const std::vector<std::uint16_t> ids = area::landblock_ids(area::kRing);
  ASSERT_TRUE(bake_area(inputs(), ids, with_jobs(1), one));
  ASSERT_TRUE(bake_area(inputs(), ids, with_jobs(4), four));
  // The skipped records are gathered from all workers. With four jobs the split of landblocks
  // differs, yet the collected records must be equal to the one-job list.
  EXPECT_EQ(one.skipped().records(), four.skipped().records());
}

// The members of an exact line in their order, each read back as a float.
std::vector<float> exact_floats(std::string_view line) {
  // Each key is searched with a leading comma and its quotes, so the marker for "x" matches only
  // that member, never "qx". The text up to the next comma goes to std::from_chars, which reads
  // the decimal back to the nearest float. A missing key, a parse error or extra characters
  // returns an empty vector, which the size check below reports.
  std::vector<float> values;
  for (const std::string_view key : {"x", "y", "z", "qw", "qx", "qy", "qz", "scale"}) {
    const std::string marker = ",\"" + std::string(key) + "\":";
    const std::size_t at = line.find(marker);
    if (at == std::string_view::npos) return {};
    const char* first = line.data() + at + marker.size();
    const char* last = line.data() + line.find(',', at + marker.size());
    float value = 0.0f;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last) return {};
    values.push_back(value);
  }
  return values;
}

TEST_F(DemoWorld, ExactFloatsReadBackToTheSameBitsAndKeepTheBitsDigests) {
  testing::TempDir six_dir;
  testing::TempDir exact_dir;
  AreaBakeOptions exact = with_jobs(2);
  exact.floats = landblock_files::FloatForm::kExact;
  const AreaBakeResult six = bake_ring(six_dir.path(), with_jobs(2));
  const AreaBakeResult exact_result = bake_ring(exact_dir.path(), exact);
  ASSERT_EQ(six.rows.size(), exact_result.rows.size());
  // Counts the landblocks whose text digests differ. The exact form must change some text while
  // bits_digest, which depends on the float bits and not on their text, stays equal.
  std::size_t text_differs = 0;
  for (std::size_t i = 0; i < six.rows.size(); ++i) {
    EXPECT_EQ(six.rows[i].bits_digest, exact_result.rows[i].bits_digest);
    EXPECT_EQ(six.rows[i].count, exact_result.rows[i].count);
    text_differs += six.rows[i].text_digest != exact_result.rows[i].text_digest;
  }
  EXPECT_GT(text_differs, 0u);

  // Every float of every placement of the ring, from its exact line, bit for bit.
  bake::BakeCaches caches;
  std::size_t checked = 0;
  for (const std::uint16_t id : area::landblock_ids(area::kRing)) {
    const auto placements = bake::bake_landblock_from_archives(inputs(), caches, id);
    const std::string text = slurp(exact_dir.path() / landblock_files::landblock_file_name(id));
    const std::vector<std::string_view> lines = landblock_files::split_lines(text);
    ASSERT_EQ(lines.size(), placements.size()) << id;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const scenery::Placement& p = placements[i];
      const float expected[] = {p.x, p.y, p.z, p.qw, p.qx, p.qy, p.qz, p.scale};
      const std::vector<float> read = exact_floats(lines[i]);
      ASSERT_EQ(read.size(), 8u) << lines[i];
      for (std::size_t m = 0; m < 8; ++m) {
        // Comparing the bit patterns, not the values, also tells apart values that compare equal,
        // such as 0.0 and -0.0.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(read[m]), std::bit_cast<std::uint32_t>(expected[m]))
            << lines[i];
        ++checked;
      }
      // The rest of the line is as the six-decimal form writes it.
      const std::string six_line = landblock_files::placement_line(p);
      // Only the eight floats may differ from the six-decimal line: the member before the first
      // comma and everything from source_cell_x on must be the same text.
      EXPECT_EQ(lines[i].substr(0, lines[i].find(',')), six_line.substr(0, six_line.find(',')));
      EXPECT_EQ(lines[i].substr(lines[i].find(",\"source_cell_x\"")),
                six_line.substr(six_line.find(",\"source_cell_x\"")));
    }
  }
  // Eight floats for each of the ring's 7569 placements: 60552 checks, so no line was skipped.
  EXPECT_EQ(checked, 8u * 7569u);
}

TEST_F(DemoWorld, AnUnwritableFileEndsTheRunNamingItsPath) {
  testing::TempDir out;
  // A directory where the first landblock's file should go.
  const fs::path blocker =
      out.path() / landblock_files::landblock_file_name(area::landblock_ids(area::kRing)[0]);
  // A directory at the file's path makes writing that file fail, and the run must stop with an
  // error.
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
  // done must never go down, and the last report must equal the total.
  options.on_progress = [&](const Progress& progress) {
    EXPECT_EQ(progress.total, ids.size());
    EXPECT_GE(progress.done, last_done);
    last_done = progress.done;
  };
  options.adjust_placements = [](std::uint16_t id, std::vector<scenery::Placement>& placements) {
    // Drops the last placement of one landblock only, so exactly that row must differ from the
    // plain bake, and every other row must be equal.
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
