// Rounding of double and double-double approximations to float, shared by the single-precision
// functions.
#pragma once

#include <bit>
#include <cstdint>

#include "portable_maths/double_double.h"

namespace ostrevane::portable_maths::detail {

inline constexpr std::uint32_t kCanonicalNanFloatBits = 0x7FC00000u;

inline float canonical_nan_float() { return std::bit_cast<float>(kCanonicalNanFloatBits); }

// v approximates a value within err (absolute): if every number of [v - err, v + err] rounds to
// the same float, stores it and returns true. err must exceed the rounding of v -/+ err, that is
// be at least a few ulps of v.
inline bool round_to_float_if_certain(double v, double err, float* out) {
  const float low = static_cast<float>(v - err);
  const float high = static_cast<float>(v + err);
  if (std::bit_cast<std::uint32_t>(low) != std::bit_cast<std::uint32_t>(high)) return false;
  *out = low;
  return true;
}

// The float nearest hi + lo (ties to even), for |lo| <= ulp(hi)/2 and |hi| < 2^127.
inline float round_to_float(DD v) {
  const float f = static_cast<float>(v.hi);
  const double fd = f;
  if (fd == v.hi || v.lo == 0.0) return f;
  // The float on the other side of hi; hi can only be a midpoint between f and it.
  const bool beyond = v.hi > 0.0 ? v.hi > fd : v.hi < fd;
  const std::uint32_t f_bits = std::bit_cast<std::uint32_t>(f);
  const float g = std::bit_cast<float>(beyond ? f_bits + 1u : f_bits - 1u);
  const double gd = g;
  if (v.hi != (fd + gd) * 0.5) return f;  // the sum of two floats is exact in double
  // hi is the midpoint: the sign of lo says on which side the value lies.
  return (gd > v.hi) == (v.lo > 0.0) ? g : f;
}

}  // namespace ostrevane::portable_maths::detail
