#include "portable_maths/atanf.h"

#include <gtest/gtest.h>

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

// Every argument's result against MPFR's correctly rounded one, bit for bit.
void expect_correctly_rounded(const std::vector<float>& arguments) {
  MpfrReference reference;
  for (float x : arguments) {
    EXPECT_EQ(bits_of(atanf(x)), expected_bits(reference.atanf(x)))
        << "atanf(" << std::hexfloat << x << ")";
  }
}

TEST(Atanf, SpecialValues) {
  // Signed zeros, infinities, NaNs, the extreme subnormals and normals, and the edges of the
  // shortcut for |x| < 2^-12.
  expect_correctly_rounded({0.0f,
                            -0.0f,
                            INFINITY,
                            -INFINITY,
                            NAN,
                            -NAN,
                            from_bits(0x7F800001u),
                            from_bits(1),
                            from_bits(0x80000001u),
                            from_bits(0x007FFFFFu),
                            FLT_MIN,
                            -FLT_MIN,
                            FLT_MAX,
                            -FLT_MAX,
                            1.0f,
                            -1.0f,
                            0x1p-12f,
                            -0x1p-12f,
                            std::nextafter(0x1p-12f, 0.0f),
                            0x1.000002p-12f});
  EXPECT_EQ(bits_of(atanf(-0.0f)), 0x80000000u);
  EXPECT_EQ(bits_of(atanf(0.0f)), 0u);
}

TEST(Atanf, AroundTheReductionPoints) {
  // Around the points k/16 and 16/k where the reduction changes k, and around 1.
  std::vector<float> arguments;
  for (float k = 1; k <= 16; ++k) {
    for (float centre : {(k - 0.5f) / 16.0f, k / 16.0f, 16.0f / (k - 0.5f), 16.0f / k}) {
      float x = centre;
      for (int i = 0; i < 4; ++i) x = std::nextafter(x, 0.0f);
      for (int i = 0; i < 9; ++i, x = std::nextafter(x, INFINITY)) {
        arguments.push_back(x);
        arguments.push_back(-x);
      }
    }
  }
  expect_correctly_rounded(arguments);
}

TEST(Atanf, TerrainSlopes) {
  // The bake's arguments: sqrt(sx^2 + sy^2) for gradients up to 10.
  Random random(11);
  std::vector<float> arguments;
  for (int i = 0; i < 20000; ++i) {
    const float sx = random.uniform(-10.0f, 10.0f);
    const float sy = random.uniform(-10.0f, 10.0f);
    arguments.push_back(std::sqrt(sx * sx + sy * sy));
  }
  expect_correctly_rounded(arguments);
}

TEST(Atanf, RandomBitPatterns) {
  Random random(12);
  std::vector<float> arguments;
  for (int i = 0; i < 200000; ++i) arguments.push_back(from_bits(random.u32()));
  expect_correctly_rounded(arguments);
}

}  // namespace
}  // namespace ostrevane::portable_maths
