#include "portable_maths/atanf.h"

// clang-format off: the floating-point settings hold from here on, so they come first.
#include "portable_maths/strict_floating_point.h"
// clang-format on

#include <bit>
#include <cstdint>

#include "portable_maths/internal/accurate_paths.h"
#include "portable_maths/internal/atan_kernel.h"
#include "portable_maths/internal/float_rounding.h"

namespace ostrevane::portable_maths {

float atanf(float x) noexcept {
  using namespace detail;
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(x);
  const std::uint32_t abs_bits = bits & 0x7FFFFFFFu;
  if (abs_bits > 0x7F800000u) return canonical_nan_float();
  // |x| < 2^-12: atan(x) = x - x^3/3 + ..., within x^2/3 < 2^-25.5 of x relative, rounds to x.
  if (abs_bits < 0x39800000u) return x;
  float result;
  if (abs_bits == 0x7F800000u) {
    result = round_to_float(kPiOver2);
    return bits == abs_bits ? result : -result;
  }
  const double a = std::bit_cast<float>(abs_bits);
  const AtanReduction r = reduce_atan(a, 1.0);
  const double angle = atan_reduced(r);
  const double v = r.swapped ? kPiOver2.hi - angle : angle;
  // v >= 2^-12 is within 2^-49 v, under 16 ulps.
  if (!round_to_float_if_far(v, &result)) {
    const DD angle_dd = atan_reduced_dd(r);
    result = round_to_float(r.swapped ? dd_sub(kPiOver2, angle_dd) : angle_dd);
  }
  return bits == abs_bits ? result : -result;
}

float detail::atanf_accurate(float x) noexcept {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(x);
  const std::uint32_t abs_bits = bits & 0x7FFFFFFFu;
  const AtanReduction r = reduce_atan(std::bit_cast<float>(abs_bits), 1.0);
  const DD angle_dd = atan_reduced_dd(r);
  const float result = round_to_float(r.swapped ? dd_sub(kPiOver2, angle_dd) : angle_dd);
  return bits == abs_bits ? result : -result;
}

}  // namespace ostrevane::portable_maths
