/*
 * Runs compare_runs on pairs of runs built from literal lines and checks both the report text it
 * appends and the error it returns. Landblocks are paired by position. The report gives a total
 * placement count and, for each landblock that differs, its two line counts and at most the first
 * differing line.
 */
#include "scenery-bake-determinism/run_comparison.h"

#include <gtest/gtest.h>

#include "scenery-bake-determinism/lines_fixture.h"

namespace ostrevane::determinism_tool {
namespace {

using testing::lines_of;
using testing::two_landblocks;

TEST(CompareRuns, IdenticalRunsPass) {
  const RunLines run = two_landblocks({"l1", "l2"}, {});
  std::string report;
  // The total counts run 1 only: two lines in 0xA9B4 and none in 0xA9B5.
  EXPECT_TRUE(compare_runs(run, run, report));
  EXPECT_EQ(report,
            "scenery-bake-determinism: total placements = 2 across 2 LBs\n"
            "scenery-bake-determinism: PASS \u2014 all 169 LBs byte-identical across 2 runs\n");
}

TEST(CompareRuns, ShowsOnlyTheFirstDifferingLine) {
  const RunLines run1 = two_landblocks({"a", "b", "c"}, {"x"});
  const RunLines run2 = two_landblocks({"a", "B", "C", "d"}, {"x"});
  std::string report;
  auto verdict = compare_runs(run1, run2, report);
  ASSERT_FALSE(verdict);
  EXPECT_EQ(report,
            "scenery-bake-determinism: total placements = 4 across 2 LBs\n"
            "  LB 0xA9B4: 3 vs 4 lines\n"
            "    line 1: b\n"
            "           : B\n");
  EXPECT_EQ(verdict.error().report(),
            "scenery-bake-determinism: FAIL \u2014 1 LBs drifted between runs");
}

TEST(CompareRuns, LengthOnlyDifferenceShowsJustTheCounts) {
  const RunLines run1 = two_landblocks({"a"}, {"x", "y"});
  const RunLines run2 = two_landblocks({"a", "b"}, {"x"});
  std::string report;
  auto verdict = compare_runs(run1, run2, report);
  ASSERT_FALSE(verdict);
  // The total counts run 1's lines only.
  EXPECT_EQ(report,
            "scenery-bake-determinism: total placements = 3 across 2 LBs\n"
            "  LB 0xA9B4: 1 vs 2 lines\n"
            "  LB 0xA9B5: 2 vs 1 lines\n");
  EXPECT_EQ(verdict.error().report(),
            "scenery-bake-determinism: FAIL \u2014 2 LBs drifted between runs");
}

TEST(CompareRuns, MismatchedIdsAreAnInternalError) {
  const RunLines run1 = {lines_of(0x0001, {})};
  const RunLines run2 = {lines_of(0x0002, {})};
  std::string report;
  // Differing ids at the same position fail with an internal error instead of a drift count.
  auto verdict = compare_runs(run1, run2, report);
  ASSERT_FALSE(verdict);
  EXPECT_EQ(verdict.error().report(), "lb sequence drift");
}

}  // namespace
}  // namespace ostrevane::determinism_tool
