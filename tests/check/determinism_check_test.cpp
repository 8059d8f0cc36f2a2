// The determinism check on the demo world's ring: each variation really changes what it says it
// changes, all of them pass, and a drift planted in one run is found in that run only.
#include "check/determinism_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "area/area.h"
#include "check/cpu_features.h"
#include "demo_world/demo_world.h"
#include "platform/child_process.h"
#include "test_support.h"

namespace ostrevane::check {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class DeterminismCheck : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testing::TempDir;
    const demo_world::DemoWorld world = demo_world::make_demo_world({});
    auto opened = bake::open_world(dir_->write("client_portal.dat", world.portal).string(),
                                   dir_->write("client_cell_1.dat", world.cell).string());
    ASSERT_TRUE(opened);
    world_ = new bake::OpenWorld(std::move(*opened));
  }
  static void TearDownTestSuite() {
    delete world_;
    delete dir_;
  }

  CheckRequest request(std::vector<Variation> variations, std::size_t jobs) {
    CheckRequest request;
    request.ids = area::landblock_ids(area::kRing);
    request.jobs = jobs;
    request.variations = std::move(variations);
    request.out_dir = out_.path().string();
    request.child.program = OSTREVANE_SCENERY_TOOL;
    request.child.bake_args = {"bake", "--portal", world_->portal_path, "--cell",
                               world_->cell_path};
    return request;
  }

  static const VariationOutcome& outcome(const CheckResult& result, Variation variation) {
    for (const VariationOutcome& o : result.outcomes) {
      if (o.variation == variation) return o;
    }
    throw std::logic_error("no such outcome");
  }

  static testing::TempDir* dir_;
  static bake::OpenWorld* world_;
  testing::TempDir out_;
};

testing::TempDir* DeterminismCheck::dir_ = nullptr;
bake::OpenWorld* DeterminismCheck::world_ = nullptr;

TEST_F(DeterminismCheck, OrderReversesTheLandblocks) {
  CheckRequest req = request({Variation::kOrder}, 1);
  std::map<std::string, std::vector<std::uint16_t>, std::less<>> seen;
  req.adjust_placements = [&](std::string_view run, std::uint16_t id, auto&) {
    seen[std::string(run)].push_back(id);
  };
  const auto result = run_check(*world_, req);
  ASSERT_TRUE(result) << result.error().report();
  std::vector<std::uint16_t> reversed = area::landblock_ids(area::kRing);
  std::reverse(reversed.begin(), reversed.end());
  EXPECT_EQ(seen["run1"], area::landblock_ids(area::kRing));
  EXPECT_EQ(seen["order"], reversed);
  EXPECT_EQ(outcome(*result, Variation::kOrder).status, Status::kPass);
}

// The jobs run has another number of workers: with run 1 on one job, two workers are seen in
// the jobs run at once (the first to arrive waits, a bounded time, for the other).
TEST_F(DeterminismCheck, JobsRunsOnAnotherNumberOfWorkers) {
  CheckRequest req = request({Variation::kJobs}, 1);
  std::mutex mutex;
  std::condition_variable arrived;
  std::map<std::string, std::set<std::thread::id>, std::less<>> threads;
  req.adjust_placements = [&](std::string_view run, std::uint16_t, auto&) {
    std::unique_lock lock(mutex);
    auto& seen = threads[std::string(run)];
    seen.insert(std::this_thread::get_id());
    arrived.notify_all();
    if (run == "jobs") {
      arrived.wait_for(lock, std::chrono::seconds(5), [&] { return seen.size() >= 2; });
    }
  };
  const auto result = run_check(*world_, req);
  ASSERT_TRUE(result) << result.error().report();
  EXPECT_EQ(threads["run1"].size(), 1u);
  EXPECT_EQ(threads["jobs"].size(), 2u);
  EXPECT_EQ(outcome(*result, Variation::kJobs).condition, "2 jobs instead of 1");

  CheckRequest several = request({Variation::kJobs}, 3);
  threads.clear();
  several.adjust_placements = [&](std::string_view run, std::uint16_t, auto&) {
    std::lock_guard lock(mutex);
    threads[std::string(run)].insert(std::this_thread::get_id());
  };
  const auto again = run_check(*world_, several);
  ASSERT_TRUE(again);
  EXPECT_EQ(threads["jobs"].size(), 1u);
  EXPECT_EQ(outcome(*again, Variation::kJobs).condition, "1 job instead of 3");
}

// Each worker keeps the caches it filled in run 1: on one job the caches run reads nothing
// again; on several, a worker may meet a landblock another one baked in run 1, so it reads a
// little, far less than fresh caches do.
TEST_F(DeterminismCheck, CachesRunStartsWarm) {
  for (const std::size_t jobs : {1uz, 2uz}) {
    const auto result = run_check(*world_, request({Variation::kOrder, Variation::kCaches}, jobs));
    ASSERT_TRUE(result) << result.error().report();
    const std::size_t fresh = outcome(*result, Variation::kOrder).records_read;
    const std::size_t warm = outcome(*result, Variation::kCaches).records_read;
    EXPECT_GT(fresh, 10u);
    if (jobs == 1) {
      EXPECT_EQ(warm, 0u);
    } else {
      EXPECT_LT(warm, fresh / 2) << jobs;
    }
    EXPECT_EQ(outcome(*result, Variation::kCaches).status, Status::kPass);
  }
}

TEST_F(DeterminismCheck, LocaleRunHasACommaDecimalSeparator) {
  if (!comma_decimal_locale()) GTEST_SKIP() << "no comma locale installed (.ci/install-deps)";
  CheckRequest req = request({Variation::kLocale}, 1);
  std::map<std::string, std::set<std::string>, std::less<>> separators;
  req.adjust_placements = [&](std::string_view run, std::uint16_t, auto&) {
    separators[std::string(run)].insert(std::localeconv()->decimal_point);
  };
  const auto result = run_check(*world_, req);
  ASSERT_TRUE(result) << result.error().report();
  EXPECT_EQ(separators["run1"], std::set<std::string>{"."});
  EXPECT_EQ(separators["locale"], std::set<std::string>{","});
  EXPECT_EQ(std::string(std::localeconv()->decimal_point), ".");  // switched back
  EXPECT_EQ(outcome(*result, Variation::kLocale).status, Status::kPass);
}

TEST_F(DeterminismCheck, CpuMathsRunsInAChildWithoutFma) {
  if (!active_cpu_maths()) GTEST_SKIP() << "only with the GNU C library on x86-64";
  const auto result = run_check(*world_, request({Variation::kCpuMaths}, 2));
  ASSERT_TRUE(result) << result.error().report();
  const VariationOutcome& cpu = outcome(*result, Variation::kCpuMaths);
  EXPECT_EQ(cpu.status, Status::kPass) << cpu.condition;
  // The child itself reported that its C library runs without FMA and AVX2.
  EXPECT_NE(cpu.condition.find("(fma=0 avx2=0)"), std::string::npos) << cpu.condition;
  // The tool says so differently with and without the setting.
  const auto plain = platform::run_process(OSTREVANE_SCENERY_TOOL, {"cpu-features"}, {});
  const auto tuned = platform::run_process(OSTREVANE_SCENERY_TOOL, {"cpu-features"},
                                           {{kTunablesVariable, kTunablesWithoutFma}});
  ASSERT_TRUE(plain && tuned);
  EXPECT_EQ(plain->out, describe(active_cpu_maths()) + "\n");
  EXPECT_EQ(tuned->out, "fma=0 avx2=0\n");
}

TEST_F(DeterminismCheck, TheRingPassesEveryVariation) {
  const auto result = run_check(*world_, request(*parse_variations("all"), 2));
  ASSERT_TRUE(result) << result.error().report();
  EXPECT_EQ(result->placements, 7569u);
  ASSERT_EQ(result->outcomes.size(), 5u);
  for (const VariationOutcome& o : result->outcomes) {
    EXPECT_NE(o.status, Status::kDrift) << variation_name(o.variation);
    EXPECT_TRUE(o.drifted.empty());
  }
}

// Each run is written as a bake is: its manifest carries the provenance asked for, and what an
// earlier check left in the directory that this one does not make is gone.
TEST_F(DeterminismCheck, RunsAreWrittenAsBakesAndAnEarlierChecksLeftoversGo) {
  const fs::path out = out_.path();
  fs::create_directories(out / "run1");
  fs::create_directories(out / "jobs");
  std::ofstream(out / "run1" / "0x0000.scenery.jsonl") << "{}\n";
  std::ofstream(out / "jobs" / "0xA9B4.scenery.jsonl") << "{}\n";
  CheckRequest req = request({Variation::kOrder}, 2);
  req.provenance = {{"tool_version", "9.9.9"}, {"floats", "six"}};
  const auto result = run_check(*world_, req);
  ASSERT_TRUE(result) << result.error().report();
  for (const std::string& dir : {result->run1_dir, outcome(*result, Variation::kOrder).run_dir}) {
    auto manifest = bake_manifest::read_manifest_file(dir);
    ASSERT_TRUE(manifest && manifest->manifest) << dir;
    EXPECT_EQ(manifest->manifest->provenance, req.provenance);
  }
  EXPECT_FALSE(fs::exists(out / "run1" / "0x0000.scenery.jsonl"));
  EXPECT_FALSE(fs::exists(out / "jobs"));
  EXPECT_TRUE(fs::exists(out / ".ostrevane-check.lock"));
}

// The maths variation bakes with the other maths and counts what changes: on the demo world's
// ring, the platform's functions and the portable ones disagree in the last bits of some turns
// and scale draws.
TEST_F(DeterminismCheck, MathsVariationMeasuresTheOtherMaths) {
  using scenery::MathsChoice;
  for (const MathsChoice first : {MathsChoice::kSystem, MathsChoice::kPortable}) {
    CheckRequest req = request({Variation::kMaths}, 2);
    req.maths = first;
    const auto result = run_check(*world_, req);
    ASSERT_TRUE(result) << result.error().report();
    const VariationOutcome& maths = outcome(*result, Variation::kMaths);
    const std::string first_name(scenery::maths_name(first));
    const std::string other_name = first == MathsChoice::kSystem ? "portable" : "system";
    EXPECT_EQ(maths.condition, other_name + " maths instead of " + first_name);
    // Each run's manifest names its maths.
    EXPECT_TRUE(slurp(fs::path(result->run1_dir) / "manifest.tsv")
                    .ends_with("maths\t" + first_name + "\n"));
    EXPECT_TRUE(
        slurp(fs::path(maths.run_dir) / "manifest.tsv").ends_with("maths\t" + other_name + "\n"));
    // A change of maths, when it changes anything, changes placements of the drifted landblocks.
    EXPECT_EQ(maths.status == Status::kDrift, !maths.drifted.empty());
    EXPECT_EQ(maths.drifted.empty(), maths.changed_placements == 0);
    EXPECT_LE(maths.changed_placements, result->placements);
  }
}

TEST_F(DeterminismCheck, PlantedDriftIsFoundInItsRunOnly) {
  CheckRequest req = request({Variation::kOrder, Variation::kCaches, Variation::kJobs}, 2);
  req.adjust_placements = [](std::string_view run, std::uint16_t id,
                             std::vector<scenery::Placement>& placements) {
    if (run == "caches" && id == 0xA9B4 && !placements.empty()) {
      placements.front().qz = std::nextafter(placements.front().qz, 2.0f);  // under six decimals
    }
  };
  const auto result = run_check(*world_, req);
  ASSERT_TRUE(result) << result.error().report();
  EXPECT_EQ(outcome(*result, Variation::kOrder).status, Status::kPass);
  EXPECT_EQ(outcome(*result, Variation::kJobs).status, Status::kPass);
  const VariationOutcome& caches = outcome(*result, Variation::kCaches);
  EXPECT_EQ(caches.status, Status::kDrift);
  EXPECT_EQ(caches.drifted, std::vector<std::uint16_t>{0xA9B4});
}

}  // namespace
}  // namespace ostrevane::check
