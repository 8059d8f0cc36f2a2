// Every NaN result is the one canonical quiet NaN, whatever NaN came in (sign, payload,
// signalling or quiet) and for the invalid operations that make a NaN from numbers.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "portable_maths/atan2f.h"
#include "portable_maths/atanf.h"
#include "portable_maths/bit_patterns.h"
#include "portable_maths/pow.h"
#include "portable_maths/sincosf.h"

namespace ostrevane::portable_maths {
namespace {

using test::bits_of;
using test::kCanonicalNanDouble;
using test::kCanonicalNanFloat;

// Float NaNs of both signs with differing bit patterns. Each one is fed to every float function
// below.
const std::vector<float> kFloatNans = {
    std::bit_cast<float>(0x7FC00000u), std::bit_cast<float>(0xFFC00000u),
    std::bit_cast<float>(0x7F800001u), std::bit_cast<float>(0xFF800001u),
    std::bit_cast<float>(0x7FFFFFFFu), std::bit_cast<float>(0xFFC12345u)};

// The double counterparts, used for pow in both argument positions.
const std::vector<double> kDoubleNans = {
    std::bit_cast<double>(0x7FF8000000000000ull), std::bit_cast<double>(0xFFF8000000000000ull),
    std::bit_cast<double>(0x7FF0000000000001ull), std::bit_cast<double>(0xFFF0000000000001ull),
    std::bit_cast<double>(0x7FFFFFFFFFFFFFFFull), std::bit_cast<double>(0xFFF8123456789ABCull)};

TEST(CanonicalNan, FloatFunctions) {
  for (float nan : kFloatNans) {
    EXPECT_EQ(bits_of(atanf(nan)), kCanonicalNanFloat) << std::hex << bits_of(nan);
    // A NaN in either argument of atan2f, paired with zero, a negative number, infinity or itself,
    // must always give the canonical NaN.
    for (float other : {0.0f, -1.0f, INFINITY, nan}) {
      EXPECT_EQ(bits_of(atan2f(nan, other)), kCanonicalNanFloat) << std::hex << bits_of(nan);
      EXPECT_EQ(bits_of(atan2f(other, nan)), kCanonicalNanFloat) << std::hex << bits_of(nan);
    }
  }
  // An immediately invoked lambda builds the argument list, which is the NaNs plus both
  // infinities.
  for (float x : [] {
         std::vector<float> arguments = kFloatNans;
         arguments.push_back(INFINITY);  // sin and cos of infinity are invalid
         arguments.push_back(-INFINITY);
         return arguments;
       }()) {
    float s;
    float c;
    // The combined sincosf writes through its two pointers, and it is checked alongside the
    // separate sinf and cosf for each argument.
    sincosf(x, &s, &c);
    EXPECT_EQ(bits_of(s), kCanonicalNanFloat) << std::hex << bits_of(x);
    EXPECT_EQ(bits_of(c), kCanonicalNanFloat) << std::hex << bits_of(x);
    EXPECT_EQ(bits_of(sinf(x)), kCanonicalNanFloat) << std::hex << bits_of(x);
    EXPECT_EQ(bits_of(cosf(x)), kCanonicalNanFloat) << std::hex << bits_of(x);
  }
}

TEST(CanonicalNan, Pow) {
  for (double nan : kDoubleNans) {
    // Every pairing of a NaN with these values, in either position, must give the canonical NaN.
    // This includes -1 and the infinities.
    for (double other : {2.0, -0.5, double{INFINITY}, double{-INFINITY}, -1.0, nan}) {
      EXPECT_EQ(bits_of(pow(nan, other)), kCanonicalNanDouble) << std::hex << bits_of(nan);
      EXPECT_EQ(bits_of(pow(other, nan)), kCanonicalNanDouble) << std::hex << bits_of(nan);
    }
  }
  // A negative base with a finite non-integer exponent.
  for (double x : {-2.0, -0.5, -1e300, -0x1p-1074}) {
    // Each exponent is finite and not an integer. 0x1.fffffffffffffp51 is 2^52 − 0.5 =
    // 4503599627370495.5, the largest double with a fractional part, and 1e-300 is a tiny
    // fraction.
    for (double y : {0.5, -0.5, 2.25, 0x1.fffffffffffffp51, 1e-300}) {
      // Every base here is negative, down to the smallest negative subnormal, so each result must
      // be the canonical NaN.
      EXPECT_EQ(bits_of(pow(x, y)), kCanonicalNanDouble) << x << " " << y;
    }
  }
}

}  // namespace
}  // namespace ostrevane::portable_maths
