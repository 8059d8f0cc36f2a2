#include "portable_maths/atan2f.h"

// clang-format off: the floating-point settings hold from here on, so they come first.
#include "portable_maths/strict_floating_point.h"
// clang-format on

#include <bit>
#include <cstdint>

#include "portable_maths/internal/accurate_paths.h"
#include "portable_maths/internal/atan_kernel.h"
#include "portable_maths/internal/float_rounding.h"

namespace ostrevane::portable_maths {

namespace {

using detail::DD;

// The angle for |y| and |x| both zero or both infinite, or one of them so, before the sign of y.
float atan2f_special(std::uint32_t ay, std::uint32_t ax, bool x_negative) {
  using namespace detail;
  constexpr std::uint32_t kInf = 0x7F800000u;
  if (ay == 0) return x_negative ? round_to_float(kPi) : 0.0f;
  if (ay == kInf && ax == kInf) {
    // pi/4 or 3pi/4
    const DD quarter = {kPi.hi * 0.25, kPi.lo * 0.25};
    return round_to_float(x_negative ? dd_sub(kPi, quarter) : quarter);
  }
  if (ay == kInf || ax == 0) return round_to_float(kPiOver2);
  // x infinite, y finite
  return x_negative ? round_to_float(kPi) : 0.0f;
}

// The angle of (|x|, |y|) from its reduction in double-double, correctly rounded to float.
float angle_accurately(const detail::AtanReduction& r, bool x_negative) {
  using namespace detail;
  const DD angle = atan_reduced_dd(r);
  if (!r.swapped) return round_to_float(x_negative ? dd_sub(kPi, angle) : angle);
  return round_to_float(x_negative ? dd_add(kPiOver2, angle) : dd_sub(kPiOver2, angle));
}

}  // namespace

float atan2f(float y, float x) noexcept {
  using namespace detail;
  const std::uint32_t y_bits = std::bit_cast<std::uint32_t>(y);
  const std::uint32_t x_bits = std::bit_cast<std::uint32_t>(x);
  const std::uint32_t ay = y_bits & 0x7FFFFFFFu;
  const std::uint32_t ax = x_bits & 0x7FFFFFFFu;
  if (ay > 0x7F800000u || ax > 0x7F800000u) return canonical_nan_float();
  const bool x_negative = x_bits != ax;
  const bool y_negative = y_bits != ay;
  float result;
  if (ay == 0 || ax == 0 || ay == 0x7F800000u || ax == 0x7F800000u) {
    result = atan2f_special(ay, ax, x_negative);
  } else {
    // The angle of (|x|, |y|) is atan(|y|/|x|) = a; then
    //   x > 0: a,  x < 0: pi - a;
    // with a = pi/2 - a' when the reduction swapped. Each sum below adds terms of one sign or
    // subtracts at most pi/4 from pi/2, so it loses at most one bit to cancellation.
    const AtanReduction r = reduce_atan(std::bit_cast<float>(ay), std::bit_cast<float>(ax));
    const double angle = atan_reduced(r);
    double v;
    if (!r.swapped) {
      v = x_negative ? kPi.hi - angle : angle;
    } else {
      v = x_negative ? kPiOver2.hi + angle : kPiOver2.hi - angle;
    }
    // v is within 2^-49 v, under 16 ulps; below 2^-100 the test on bits would not see the
    // subnormal floats' coarser midpoints.
    const bool certain = v >= 0x1p-100 ? round_to_float_if_far(v, &result)
                                       : round_to_float_if_certain(v, v * 0x1p-49, &result);
    if (!certain) result = angle_accurately(r, x_negative);
  }
  return y_negative ? -result : result;
}

float detail::atan2f_accurate(float y, float x) noexcept {
  const std::uint32_t ay = std::bit_cast<std::uint32_t>(y) & 0x7FFFFFFFu;
  const std::uint32_t ax = std::bit_cast<std::uint32_t>(x) & 0x7FFFFFFFu;
  const bool x_negative = std::bit_cast<std::uint32_t>(x) != ax;
  const float result =
      angle_accurately(reduce_atan(std::bit_cast<float>(ay), std::bit_cast<float>(ax)), x_negative);
  return std::bit_cast<std::uint32_t>(y) != ay ? -result : result;
}

}  // namespace ostrevane::portable_maths
