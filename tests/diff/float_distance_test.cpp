#include "diff/float_distance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ostrevane::diff {
namespace {

TEST(FloatDistance, CountsTheBinary32StepsBetweenTwoTexts) {
  const struct {
    const char* a;
    const char* b;
    std::uint64_t ulps;
  } cases[] = {
      {"21.25", "21.250002", 1},        // 2^-19 apart at 16 to 32
      {"21.250002", "21.25", 1},        // either way
      {"21.25", "21.250000", 0},        // the same value in the six decimals' form
      {"1", "1.0000001", 1},            // 2^-23 above 1
      {"1", "0.99999994", 1},           // 2^-24 below it
      {"0", "-0", 1},                   // zero's two signs
      {"0", "1e-45", 1},                // the smallest float
      {"-1e-45", "1e-45", 3},           // through both zeros
      {"100.679962", "100.679970", 1},  // six decimals: the nearest binary32 of each
      {"3.4028235e+38", "-3.4028235e+38", 4278190079},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ulps_between(c.a, c.b), c.ulps) << c.a << " " << c.b;
  }
}

TEST(FloatDistance, OtherTextGivesNothing) {
  for (const char* text : {"", "NaN", "inf", "-inf", "nan", "+1", "1e39", "0x1p3", "1,5", "abc"}) {
    EXPECT_FALSE(ulps_between(text, "1")) << text;
    EXPECT_FALSE(ulps_between("1", text)) << text;
  }
  EXPECT_EQ(read_binary32("20.428402"), 20.428402f);
  EXPECT_EQ(ulps_between(std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest()),
            4278190079u);
}

}  // namespace
}  // namespace ostrevane::diff
