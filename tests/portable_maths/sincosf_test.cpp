/*
 * Checks sincosf, and sinf and cosf beside it, against MPFR's correctly rounded sine and cosine
 * bit for bit. The inputs are special values, huge arguments, floats next to multiples of pi/2,
 * the bake's headings and random bit patterns. Each test builds a list of floats and hands it to
 * expect_correctly_rounded, which asks one MpfrReference for each sine and cosine separately. It
 * then requires the single-function calls to match the pair sincosf gave.
 */
#include "portable_maths/sincosf.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include "portable_maths/mpfr_reference.h"

namespace ostrevane::portable_maths {
namespace {

using test::bits_of;
using test::expected_bits;
using test::from_bits;
using test::MpfrReference;
using test::Random;

// sincosf, sinf and cosf against MPFR's correctly rounded sine and cosine, bit for bit.
void expect_correctly_rounded(const std::vector<float>& arguments) {
  MpfrReference reference;
  for (float x : arguments) {
    float s;
    float c;
    sincosf(x, &s, &c);
    const std::uint32_t want_sin = expected_bits(reference.sinf(x));
    const std::uint32_t want_cos = expected_bits(reference.cosf(x));
    EXPECT_EQ(bits_of(s), want_sin) << "sin(" << std::hexfloat << x << ")";
    EXPECT_EQ(bits_of(c), want_cos) << "cos(" << std::hexfloat << x << ")";
    // sinf and cosf are held to sincosf's own bits as well, so any disagreement between the entry
    // points is reported directly.
    EXPECT_EQ(bits_of(sinf(x)), bits_of(s)) << std::hexfloat << x;
    EXPECT_EQ(bits_of(cosf(x)), bits_of(c)) << std::hexfloat << x;
  }
}

// The floats nearest k pi/2, and their neighbours, from MPFR at 300 bits.
std::vector<float> near_multiples_of_half_pi(const std::vector<double>& multipliers) {
  mpfr_t v;
  // At 300 bits, pi times k/2 is far more precise than the 24 bits it is rounded to.
  mpfr_init2(v, 300);
  std::vector<float> out;
  for (double k : multipliers) {
    mpfr_const_pi(v, MPFR_RNDN);
    mpfr_mul_d(v, v, k * 0.5, MPFR_RNDN);
    const float nearest = mpfr_get_flt(v, MPFR_RNDN);
    // The negated test also drops NaN; only products that round past FLT_MAX are skipped.
    if (!(nearest < INFINITY)) continue;
    out.push_back(nearest);
    out.push_back(std::nextafter(nearest, 0.0f));
    out.push_back(std::nextafter(nearest, INFINITY));
    // The negated float checks the odd sine and even cosine at the same point.
    out.push_back(-nearest);
  }
  mpfr_clear(v);
  return out;
}

TEST(Sincosf, SpecialValues) {
  // The list covers signed zeros, infinities, quiet NaNs of both signs, a signalling NaN pattern,
  // the least and largest subnormals, FLT_MIN, and either side of 2^-12.
  expect_correctly_rounded({0.0f, -0.0f, INFINITY, -INFINITY, NAN, -NAN, from_bits(0x7F800001u),
                            from_bits(1), from_bits(0x80000001u), from_bits(0x007FFFFFu), FLT_MIN,
                            -FLT_MIN, 0x1p-12f, std::nextafter(0x1p-12f, 0.0f), -0x1p-12f, 1.0f,
                            -1.0f});
  float s;
  float c;
  // -0.0 must give a sine of -0.0, only the sign bit set, and a cosine of exactly 1.
  sincosf(-0.0f, &s, &c);
  EXPECT_EQ(bits_of(s), 0x80000000u);
  EXPECT_EQ(bits_of(c), bits_of(1.0f));
}

TEST(Sincosf, HugeArgumentsNeedTheExactReduction) {
  std::vector<float> arguments = {1e30f,    -1e30f,     FLT_MAX,
                                  -FLT_MAX, 65536.0f,   std::nextafter(65536.0f, 0.0f),
                                  1e10f,    12345678.0f};
  // Powers of two up to 2^127, and 1.7 times them, give arguments whose reduction by pi/2 needs
  // many bits of pi.
  for (int e = 0; e < 128; ++e) {
    arguments.push_back(std::ldexp(1.0f, e));
    arguments.push_back(std::ldexp(1.7f, e));
  }
  expect_correctly_rounded(arguments);
}

TEST(Sincosf, NearMultiplesOfHalfPi) {
  std::vector<double> multipliers;
  for (int k = 1; k <= 2000; ++k) multipliers.push_back(k);
  for (int e = 11; e < 120; ++e) {
    multipliers.push_back(std::ldexp(1.0, e));
    multipliers.push_back(std::ldexp(1.0, e) + 1.0);
  }
  expect_correctly_rounded(near_multiples_of_half_pi(multipliers));
}

TEST(Sincosf, BakeHeadings) {
  // The bake's arguments: max_rotation degrees times a draw in [0, 1), in radians rounded to
  // float, and half of that.
  Random random(31);
  std::vector<float> arguments;
  for (int i = 0; i < 20000; ++i) {
    const double max_rotation = static_cast<double>(random.u32() % 361);
    // The factor scales a 32-bit draw into [0, 1). The next line's constant turns degrees into
    // radians, so headings run from 0 to about 2 pi, and their halves are the half-angles a
    // quaternion takes.
    const double draw = static_cast<double>(random.u32()) * 2.3283064e-10;
    const float heading = static_cast<float>(max_rotation * draw * 0.017453299835324287);
    arguments.push_back(heading);
    arguments.push_back(heading * 0.5f);
  }
  expect_correctly_rounded(arguments);
}

TEST(Sincosf, RandomBitPatterns) {
  Random random(32);
  std::vector<float> arguments;
  for (int i = 0; i < 100000; ++i) arguments.push_back(from_bits(random.u32()));
  expect_correctly_rounded(arguments);
}

}  // namespace
}  // namespace ostrevane::portable_maths
