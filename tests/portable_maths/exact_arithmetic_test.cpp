// The exact arithmetic of pow's final path: rounding an integer times a power of two to a double,
// and comparing two such numbers.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "portable_maths/bit_patterns.h"
#include "portable_maths/internal/fixed_point.h"
#include "portable_maths/internal/natural.h"

namespace ostrevane::portable_maths::detail {
namespace {

using test::bits_of;

// The magnitude n 2^shift in limbs of 32 bits.
std::vector<std::uint32_t> limbs_of(std::uint64_t n, int shift, std::size_t size = 8) {
  std::vector<std::uint32_t> limbs(size, 0);
  for (int i = 0; i < 64; ++i) {
    if (((n >> i) & 1) == 0) continue;
    const int bit = i + shift;
    limbs[static_cast<std::size_t>(bit / 32)] |= std::uint32_t{1} << (bit % 32);
  }
  return limbs;
}

TEST(RoundToDouble, TiesSubnormalsAndOverflow) {
  struct Case {
    std::uint64_t n;
    int shift;        // bits of the magnitude below n
    std::int64_t e0;  // the value is n 2^(shift + e0)
    double expected;
  };
  const Case cases[] = {
      {1, 0, 0, 1.0},
      {(1ull << 53) + 1, 0, 0, 0x1p53},                     // a tie, to even (down)
      {(1ull << 53) + 3, 0, 0, 0x1p53 + 4.0},               // a tie, to even (up)
      {(1ull << 54) + 3, 0, 0, 0x1p54 + 4.0},               // above the tie
      {(1ull << 53) + 1, 40, -40, 0x1p53},                  // the same tie, low bits zero
      {((1ull << 53) + 1) * 2 + 1, 60, -61, 0x1p53 + 2.0},  // a tie plus a little: up
      {(1ull << 54) - 1, 0, 0, 0x1p54},                     // rounds up into the next binade
      {1, 0, -1074, 0x1p-1074},                             // the least subnormal
      {1, 0, -1075, 0.0},                                   // a tie between 0 and 2^-1074: 0
      {3, 0, -1076, 0x1p-1074},                             // 0.75 of it: up
      {3, 0, -1075, 0x1p-1073},                             // 1.5 of it: a tie, to even
      {(1ull << 52) - 1, 1, -1075, 0x1p-1022 - 0x1p-1074},  // exact, the largest subnormal
      {(1ull << 53) - 1, 0, -1075, 0x1p-1022},              // a tie to 2^-1022 (even)
      {(1ull << 53) - 1, 0, 971, 0x1.fffffffffffffp1023},   // DBL_MAX exactly
      {(1ull << 54) - 1, 0, 970, INFINITY},                 // the tie at the top: infinity
      {(1ull << 55) - 3, 0, 969, 0x1.fffffffffffffp1023},   // just below it
      {1, 0, 1024, INFINITY},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bits_of(round_to_double(limbs_of(c.n, c.shift), c.e0)), bits_of(c.expected))
        << std::hex << c.n << " 2^" << std::dec << c.shift << " 2^" << c.e0;
  }
  EXPECT_EQ(bits_of(round_to_double(std::vector<std::uint32_t>(4, 0), 0)), bits_of(0.0));
}

TEST(CompareScaled, OrdersIntegersTimesPowersOfTwo) {
  const Natural three(3);
  const Natural big = Natural(0xFFFFFFFFFFFFFFFFull).power(5);  // 320 bits
  struct Case {
    Natural a;
    std::int64_t p;
    Natural b;
    std::int64_t q;
    int expected;
  };
  const Case cases[] = {
      {three, 0, three, 0, 0},
      {three, 1, Natural(6), 0, 0},
      {three, 1, Natural(7), 0, -1},
      {Natural(1), 100, Natural(1), 99, 1},
      {big, -320, Natural(1), 0, -1},  // just below 1
      {big * Natural(2), -321, Natural(1), 0, -1},
      {big, 7, big.shifted_left(7), 0, 0},
      {big, 0, big.shifted_left(1), -1, 0},
      {Natural(0), 1000, Natural(1), -1000, -1},
      {Natural(5).power(64), 0, Natural(25).power(32), 0, 0},
      {Natural(5).power(64), 0, Natural(25).power(32) * Natural(2), -1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compare_scaled(c.a, c.p, c.b, c.q), c.expected) << c.p << " " << c.q;
    EXPECT_EQ(compare_scaled(c.b, c.q, c.a, c.p), -c.expected) << c.p << " " << c.q;
  }
}

}  // namespace
}  // namespace ostrevane::portable_maths::detail
