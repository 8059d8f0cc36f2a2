#include "portable_maths/pow.h"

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

using Pairs = std::vector<std::pair<double, double>>;  // (x, y)

void expect_correctly_rounded(const Pairs& arguments) {
  MpfrReference reference;
  for (const auto& [x, y] : arguments) {
    EXPECT_EQ(bits_of(pow(x, y)), expected_bits(reference.pow(x, y)))
        << "pow(" << std::hexfloat << x << ", " << y << ")";
  }
}

TEST(Pow, EveryCombinationOfSpecialValues) {
  // C's special cases: pow(x, +-0) = 1 and pow(1, y) = 1 even for NaN, pow(-1, +-inf) = 1,
  // zeros and infinities of both signs with odd, even and non-integer exponents, negative x
  // with non-integer y (NaN), |x| below and above 1 with infinite y.
  const std::vector<double> values = {
      0.0,     -0.0,     INFINITY, -INFINITY,    NAN,          -NAN,       1.0,    -1.0,
      2.0,     -2.0,     0.5,      -0.5,         3.0,          -3.0,       2.5,    -2.5,
      DBL_MAX, -DBL_MAX, DBL_MIN,  -DBL_MIN,     0x1p-1074,    -0x1p-1074, 0x1p64, 0x1.8p64,
      1e300,   -1e300,   0x1p53,   0x1p53 + 2.0, -0x1p53 - 2.0};
  Pairs arguments;
  for (double x : values) {
    for (double y : values) arguments.emplace_back(x, y);
  }
  expect_correctly_rounded(arguments);
  EXPECT_EQ(bits_of(pow(-0.0, 3.0)), bits_of(-0.0));
  EXPECT_EQ(bits_of(pow(-0.0, -3.0)), bits_of(-HUGE_VAL));
  EXPECT_EQ(bits_of(pow(-0.0, -2.0)), bits_of(HUGE_VAL));
  EXPECT_EQ(bits_of(pow(-2.0, 3.0)), bits_of(-8.0));
}

TEST(Pow, ExactResultsAndMidpoints) {
  // Results that are doubles or exactly halfway between two: squares of 27-bit odd numbers
  // (54 bits: midpoints), cubes of 18-bit ones, pow(w^2, 1.5) = w^3, square roots of perfect
  // squares, powers of two down to the subnormals and to 2^-1075 (a tie, rounding to 0), and
  // small integer powers.
  Pairs arguments;
  for (double w : {134217727.0, 134217725.0, 100000001.0, 67108865.0}) {
    arguments.emplace_back(w, 2.0);
    arguments.emplace_back(w * 0x1p-80, 2.0);
    arguments.emplace_back(w * 0x1p-560, 2.0);  // the square is subnormal
  }
  for (double w : {262143.0, 262139.0, 200001.0, 131073.0}) {
    arguments.emplace_back(w, 3.0);
    arguments.emplace_back(w * w, 1.5);
    arguments.emplace_back(w * w * 0x1p-100, 1.5);
    arguments.emplace_back(w * w, 0.5);
    arguments.emplace_back(w * w * w * w, 0.25);
  }
  for (double y : {-1074.0, -1075.0, -1076.0, -1074.5, -1022.0, 1023.0, 1024.0, -0.5, 0.5}) {
    arguments.emplace_back(2.0, y);
  }
  arguments.emplace_back(0x1p-43, 25.0);        // 2^-1075
  arguments.emplace_back(3.0 * 0x1p-359, 3.0);  // 27 2^-1077
  arguments.emplace_back(0x1p-537, 2.0);        // 2^-1074
  for (int n = -20; n <= 40; ++n) {
    arguments.emplace_back(3.0, n);
    arguments.emplace_back(-3.0, n);
    arguments.emplace_back(10.0, n);
    arguments.emplace_back(0.1, n);
  }
  expect_correctly_rounded(arguments);
}

TEST(Pow, OverflowAndUnderflowEdges) {
  // Results near DBL_MAX, near DBL_MIN and through the subnormals to zero.
  Random random(41);
  Pairs arguments;
  for (int i = 0; i < 3000; ++i) {
    const double x = 1.0 + random.unit();
    const double log2x = std::log2(x);
    for (double target : {1024.0, -1022.0, -1074.0, -1075.0, -1050.0}) {
      arguments.emplace_back(x, (target + (random.unit() - 0.5) * 1e-6) / log2x);
      arguments.emplace_back(1.0 / x, -(target + (random.unit() - 0.5) * 1e-6) / log2x);
    }
  }
  expect_correctly_rounded(arguments);
}

TEST(Pow, BakeScaleDraws) {
  // The bake's arguments: max_scale / min_scale of two floats, widened to double, and a draw
  // u32 * 2.3283064e-10.
  Random random(42);
  Pairs arguments;
  for (int i = 0; i < 30000; ++i) {
    const float min_scale = random.uniform(0.25f, 4.0f);
    const float max_scale = min_scale * random.uniform(1.0f, 4.0f);
    arguments.emplace_back(static_cast<double>(max_scale) / static_cast<double>(min_scale),
                           static_cast<double>(random.u32()) * 2.3283064e-10);
  }
  expect_correctly_rounded(arguments);
}

TEST(Pow, RandomArgumentsInEveryRange) {
  // x of any exponent with y keeping the result in range, x near 1 with large y, subnormal x,
  // negative x with integer y, and any bits at all.
  Random random(43);
  Pairs arguments;
  for (int i = 0; i < 40000; ++i) {
    const double x = std::bit_cast<double>((random.next() >> 2) + 0x0010000000000000ull);
    const double e = std::fabs(std::log2(x)) + 1.0;
    arguments.emplace_back(x, (random.unit() * 2.0 - 1.0) * 1000.0 / e);
    arguments.emplace_back(1.0 + (random.unit() - 0.5) * 0x1p-20, (random.unit() - 0.5) * 1e9);
    arguments.emplace_back(std::bit_cast<double>(random.next() >> 12), random.unit() * 1.1);
    arguments.emplace_back(-(random.unit() * 4.0), static_cast<double>(random.u32() % 81) - 40.0);
    arguments.emplace_back(std::bit_cast<double>(random.next()),
                           std::bit_cast<double>(random.next()));
  }
  expect_correctly_rounded(arguments);
}

}  // namespace
}  // namespace ostrevane::portable_maths
