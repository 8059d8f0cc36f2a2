#include "portable_maths/pow.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "portable_maths/internal/accurate_paths.h"
#include "portable_maths/mpfr_reference.h"
#include "portable_maths/tools/hard_pow_cases.h"

namespace ostrevane::portable_maths {
namespace {

using hard_cases::PowArguments;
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

TEST(Pow, ResultsAFewBitsBeyondDoubleDoubleFromAMidpoint) {
  // Squares and square roots 2^-97 to 2^-109 from a midpoint (one result subnormal) and the
  // reciprocal of 1 - 2^-53, which an evaluation to about 2^-90 rounded the wrong way.
  struct Row {
    double x;
    double y;
    double expected;
  };
  const Row rows[] = {
      {0x1.fffffffffffffp-1, 0x1p-1, 0x1.fffffffffffffp-1},
      {0x1.fffffffffffffp-1, -0x1p+0, 0x1.0000000000001p+0},
      {0x1.fffffffffffffp+1, 0x1p-1, 0x1.fffffffffffffp+0},
      {0x1.544420b3ca5b9p+100, 0x1p+1, 0x1.c44508fef5342p+200},
      {0x1.ed609cf61961dp-512, 0x1p+1, 0x0.edb750407da4ap-1022},
  };
  MpfrReference reference;
  for (const Row& row : rows) {
    EXPECT_EQ(bits_of(pow(row.x, row.y)), bits_of(row.expected))
        << "pow(" << std::hexfloat << row.x << ", " << row.y << ")";
    EXPECT_EQ(bits_of(reference.pow(row.x, row.y)), bits_of(row.expected))
        << "MPFR pow(" << std::hexfloat << row.x << ", " << row.y << ")";
  }
}

// The constructed families, all within 2^-96 or so of a midpoint: squares over many binades and
// into the subnormals, square roots, and bases next to 1 with half- and quarter-integer
// exponents (|n| <= 64 of them decided by the exact comparison, the others by evaluation).
std::vector<PowArguments> hard_pow_cases() {
  hard_cases::Random random(45);
  std::vector<PowArguments> cases = hard_cases::squares_near_midpoints(random, 1500);
  for (const PowArguments& c : hard_cases::square_roots_near_midpoints(random, 1000)) {
    cases.push_back(c);
  }
  for (const PowArguments& c : hard_cases::near_one_fractional_powers(16, 201)) {
    cases.push_back(c);
  }
  return cases;
}

TEST(Pow, ConstructedResultsNearMidpoints) {
  Pairs arguments;
  for (const PowArguments& c : hard_pow_cases()) arguments.emplace_back(c.x, c.y);
  expect_correctly_rounded(arguments);
}

TEST(Pow, FixedPointEvaluationAloneAgainstMpfr) {
  // The final path's evaluation without the exact decisions before it, on arguments near
  // midpoints (every sixteenth hard case) and of every range, starting at 32 bits so that the
  // precision must grow before it decides: whatever precision decides, the result is the
  // correctly rounded one.
  MpfrReference reference;
  std::vector<PowArguments> cases;
  const std::vector<PowArguments> hard = hard_pow_cases();
  for (std::size_t i = 0; i < hard.size(); i += 16) cases.push_back(hard[i]);
  Random random(46);
  for (int i = 0; i < 300; ++i) {
    const double x = std::bit_cast<double>((random.next() >> 2) + 0x0010000000000000ull);
    const double e = std::fabs(std::log2(x)) + 1.0;
    cases.push_back({x, (random.unit() * 2.0 - 1.0) * 740.0 / e});
    cases.push_back({1.0 + (random.unit() - 0.5) * 0x1p-30, (random.unit() - 0.5) * 1e11});
    cases.push_back({std::bit_cast<double>(random.next() >> 12), random.unit() * 0.7});
  }
  int decided = 0;
  int grew = 0;
  for (const PowArguments& c : cases) {
    // Exact midpoints would never be decided, and are the exact decisions' business.
    if (c.x == 1.0 || reference.pow_fits(c.x, c.y, 54)) continue;
    int bits = 0;
    ASSERT_EQ(bits_of(detail::pow_evaluated(c.x, c.y, 1, &bits)),
              expected_bits(reference.pow(c.x, c.y)))
        << "pow(" << std::hexfloat << c.x << ", " << c.y << ")";
    ++decided;
    if (bits > 64) ++grew;
  }
  EXPECT_GT(grew, decided / 2);  // most needed more than 64 bits
}

}  // namespace
}  // namespace ostrevane::portable_maths
