#include "portable_maths/atan2f.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "portable_maths/mpfr_reference.h"

namespace ostrevane::portable_maths {
namespace {

using test::bits_of;
using test::expected_bits;
using test::MpfrReference;
using test::Random;

using Pairs = std::vector<std::pair<float, float>>;  // (y, x)

void expect_correctly_rounded(const Pairs& arguments) {
  MpfrReference reference;
  for (const auto& [y, x] : arguments) {
    EXPECT_EQ(bits_of(atan2f(y, x)), expected_bits(reference.atan2f(y, x)))
        << "atan2f(" << std::hexfloat << y << ", " << x << ")";
  }
}

TEST(Atan2f, EveryCombinationOfSpecialValues) {
  // Zeros, infinities and NaNs of both signs against each other and against ordinary and
  // extreme finite values: the signed zeros, +-pi, +-pi/2, +-pi/4 and +-3pi/4 of C's atan2.
  const std::vector<float> values = {0.0f,
                                     -0.0f,
                                     INFINITY,
                                     -INFINITY,
                                     NAN,
                                     -NAN,
                                     1.0f,
                                     -1.0f,
                                     FLT_MAX,
                                     -FLT_MAX,
                                     FLT_MIN,
                                     -FLT_MIN,
                                     std::bit_cast<float>(1u),
                                     -std::bit_cast<float>(1u),
                                     2.5f,
                                     -3.0e-20f};
  Pairs arguments;
  for (float y : values) {
    for (float x : values) arguments.emplace_back(y, x);
  }
  expect_correctly_rounded(arguments);
  // The signs of the zero results, spelt out.
  EXPECT_EQ(bits_of(atan2f(-0.0f, 0.0f)), 0x80000000u);
  EXPECT_EQ(bits_of(atan2f(0.0f, 0.0f)), 0u);
  EXPECT_EQ(bits_of(atan2f(-1.0f, INFINITY)), 0x80000000u);
  EXPECT_EQ(atan2f(-0.0f, -0.0f), -atan2f(0.0f, -0.0f));
}

TEST(Atan2f, QuaternionComponents) {
  // The bake's arguments: quaternion components z and w in [-1, 1].
  Random random(21);
  Pairs arguments;
  for (int i = 0; i < 30000; ++i) {
    arguments.emplace_back(random.uniform(-1.0f, 1.0f), random.uniform(-1.0f, 1.0f));
  }
  expect_correctly_rounded(arguments);
}

TEST(Atan2f, ExtremeRatiosAndSubnormalResults) {
  // Tiny over huge gives subnormal results or zero; huge over tiny is pi/2; and ratios next to
  // the reduction's points k/16.
  Random random(22);
  Pairs arguments;
  for (int i = 0; i < 20000; ++i) {
    const float tiny = std::bit_cast<float>(random.u32() % 0x01000000u);  // below 2^-125
    const float huge = std::bit_cast<float>(0x7E000000u + random.u32() % 0x01800000u);
    const float sign_y = (random.u32() & 1) ? 1.0f : -1.0f;
    const float sign_x = (random.u32() & 1) ? 1.0f : -1.0f;
    arguments.emplace_back(sign_y * tiny, sign_x * huge);
    arguments.emplace_back(sign_y * huge, sign_x * tiny);
    const float x = random.uniform(0.5f, 2.0f);
    const float near_ratio = x * static_cast<float>(random.u32() % 17) / 16.0f;
    arguments.emplace_back(std::nextafter(near_ratio, random.u32() & 1 ? 0.0f : 4.0f), sign_x * x);
  }
  expect_correctly_rounded(arguments);
}

TEST(Atan2f, RandomBitPatterns) {
  Random random(23);
  Pairs arguments;
  for (int i = 0; i < 150000; ++i) {
    arguments.emplace_back(std::bit_cast<float>(random.u32()), std::bit_cast<float>(random.u32()));
  }
  expect_correctly_rounded(arguments);
}

}  // namespace
}  // namespace ostrevane::portable_maths
