// Each function's fast path against its accurate path on the arguments where the fast path
// answers, bit for bit, and the symmetries of the odd and even functions. No reference needed:
// both paths are the project's own.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "portable_maths/atan2f.h"
#include "portable_maths/atanf.h"
#include "portable_maths/bit_patterns.h"
#include "portable_maths/internal/accurate_paths.h"
#include "portable_maths/pow.h"
#include "portable_maths/sincosf.h"

namespace ostrevane::portable_maths {
namespace {

using test::bits_of;
using test::from_bits;
using test::Random;

// atanf is odd, so negating x flips only the sign bit of the result. The mask keeps the sign and
// the 23 fraction bits, and the shifted sum sets a biased exponent from 115 to 167.
TEST(Atanf, OddAndFastPathAgreesWithAccuratePath) {
  Random random(13);
  for (int i = 0; i < 100000; ++i) {
    // |x| from 2^-12 to 2^40
    const float x = from_bits((random.u32() & 0x807FFFFFu) | ((115u + random.u32() % 53) << 23));
    ASSERT_EQ(bits_of(atanf(-x)), bits_of(atanf(x)) ^ 0x80000000u) << std::hexfloat << x;
    ASSERT_EQ(bits_of(atanf(x)), bits_of(detail::atanf_accurate(x))) << std::hexfloat << x;
  }
}

TEST(Atan2f, OddInYAndFastPathAgreesWithAccuratePath) {
  Random random(24);
  for (int i = 0; i < 100000; ++i) {
    const float y =
        std::bit_cast<float>((random.u32() & 0x807FFFFFu) | ((100u + random.u32() % 60) << 23));
    const float x =
        std::bit_cast<float>((random.u32() & 0x807FFFFFu) | ((100u + random.u32() % 60) << 23));
    // Only y is negated, because atan2f is odd in y for a fixed x.
    ASSERT_EQ(bits_of(atan2f(-y, x)), bits_of(atan2f(y, x)) ^ 0x80000000u)
        << std::hexfloat << y << ", " << x;
    ASSERT_EQ(bits_of(atan2f(y, x)), bits_of(detail::atan2f_accurate(y, x)))
        << std::hexfloat << y << ", " << x;
  }
}

TEST(Sincosf, SymmetricAndFastPathAgreesWithAccuratePath) {
  Random random(33);
  for (int i = 0; i < 100000; ++i) {
    // |x| from 2^-12 to 2^40
    const float x = from_bits((random.u32() & 0x807FFFFFu) | ((115u + random.u32() % 53) << 23));
    float s, c, s_minus, c_minus, s_accurate, c_accurate;
    sincosf(x, &s, &c);
    sincosf(-x, &s_minus, &c_minus);
    detail::sincosf_accurate(x, &s_accurate, &c_accurate);
    // Sine is odd, so only its sign bit flips; cosine is even, so its bits stay the same.
    ASSERT_EQ(bits_of(s_minus), bits_of(s) ^ 0x80000000u) << std::hexfloat << x;
    ASSERT_EQ(bits_of(c_minus), bits_of(c)) << std::hexfloat << x;
    ASSERT_EQ(bits_of(s), bits_of(s_accurate)) << std::hexfloat << x;
    ASSERT_EQ(bits_of(c), bits_of(c_accurate)) << std::hexfloat << x;
  }
}

TEST(Pow, FastPathAgreesWithAccuratePath) {
  Random random(44);
  for (int i = 0; i < 50000; ++i) {
    // The top two bits of the draw are cleared before the smallest normal's pattern is added, so x
    // is a positive normal double from 2^-1022 to just below 4.
    const double x = std::bit_cast<double>((random.next() >> 2) + 0x0010000000000000ull);
    const double e = std::fabs(std::log2(x)) + 1.0;
    // |y| stays below 1000/(|log2 x| + 1), so |y log2 x| < 1000 and the result stays in range: for
    // x = 2^-1000, |y| < 0.999.
    const double y = (random.unit() * 2.0 - 1.0) * 1000.0 / e;
    ASSERT_EQ(bits_of(pow(x, y)), bits_of(detail::pow_accurate(x, y)))
        << std::hexfloat << x << ", " << y;
  }
}

}  // namespace
}  // namespace ostrevane::portable_maths
