// Rounding of double and double-double approximations to float, shared by the single-precision
// functions.
#pragma once

#include <bit>
#include <cstdint>

#include "portable_maths/internal/double_double.h"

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

// For 2^-126 <= |v| < 2^128 known within 1024 ulps (of the double v): if no midpoint between
// two floats lies within 1024 ulps of v, stores v rounded to float and returns true. Midpoints
// are the doubles whose low 29 bits are 2^28, so this looks at those bits alone.
inline bool round_to_float_if_far(double v, float* out) {
  constexpr std::uint64_t kMargin = 1024;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
  if (((bits - ((1u << 28) - kMargin)) & ((1u << 29) - 1)) <= 2 * kMargin) return false;
  *out = static_cast<float>(v);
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
