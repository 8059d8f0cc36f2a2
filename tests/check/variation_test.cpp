/*
 * parse_variations turns a comma-separated list into variations: the order of first mention is
 * kept, repeats are dropped, and all stands for every variation but maths, merged without
 * duplicates into whatever came before it.
 */
#include "check/variation.h"

#include <gtest/gtest.h>

namespace ostrevane::check {
namespace {

TEST(ParseVariations, ListsAndAll) {
  using V = Variation;
  EXPECT_EQ(*parse_variations("all"),
            (std::vector<V>{V::kOrder, V::kJobs, V::kCaches, V::kLocale, V::kCpuMaths}));
  EXPECT_EQ(*parse_variations("locale,order"), (std::vector<V>{V::kLocale, V::kOrder}));
  EXPECT_EQ(*parse_variations("jobs,jobs,caches"), (std::vector<V>{V::kJobs, V::kCaches}));
  EXPECT_EQ(parse_variations("cpu-maths,all")->front(), V::kCpuMaths);
  // Empty text or items, unknown or miscased names, other separators and spaces around commas are
  // all refused.
  for (const char* bad : {"", "fast", "order,", ",order", "order;jobs", "Order", "order, jobs"}) {
    EXPECT_FALSE(parse_variations(bad)) << bad;
  }
  EXPECT_EQ(*parse_variations("all,maths"),
            (std::vector<V>{V::kOrder, V::kJobs, V::kCaches, V::kLocale, V::kCpuMaths, V::kMaths}));
  EXPECT_EQ(
      parse_variations("order,fast").error(),
      "unknown variation 'fast' (order, jobs, caches, locale, cpu-maths, maths, or all for all "
      "but maths)");
}

}  // namespace
}  // namespace ostrevane::check
