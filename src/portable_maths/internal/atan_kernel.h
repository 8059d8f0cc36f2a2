// The arctangent shared by atanf and atan2f: atan(a/b) for 0 <= a, 0 < b (floats widened to
// double) by reduction to a multiple of 1/16: with q = min(a,b)/max(a,b) and k the integer
// nearest 16 q,
//   atan(q) = atan(k/16) + atan(t),  t = (16 min - k max) / (16 max + k min),  |t| <= 1/32,
// and atan(a/b) = pi/2 - atan(b/a) when a > b. For k >= 1 the quotient is at least 1/32, so the
// two floats are within a factor 32 of each other and the numerator and denominator of t are
// exact in double; for k = 0 t is min/max. So t carries one rounding in the fast path and none
// in the accurate path, which divides in double-double.
#pragma once

#include "portable_maths/internal/double_double.h"
#include "portable_maths/internal/tables.h"

namespace ostrevane::portable_maths::detail {

struct AtanReduction {
  int k;
  bool swapped;  // a > b: the angle is pi/2 - (atan(k/16) + atan(t))
  double num;
  double den;
};

inline AtanReduction reduce_atan(double a, double b) {
  const bool swapped = a > b;
  const double lo = swapped ? b : a;
  const double hi = swapped ? a : b;
  const int k = static_cast<int>(lo / hi * 16.0 + 0.5);  // 0 .. 16
  const double kd = k;
  return {k, swapped, 16.0 * lo - kd * hi, 16.0 * hi + kd * lo};
}

// atan(t) for |t| <= 1/32 + 2^-40 in double: t - t^3/3 + ... - t^11/11; the first term left out
// is below 2^-63 |t|.
inline double atan_small(double t) {
  const double t2 = t * t;
  const double p =
      -kInvInteger[3].hi +
      t2 * (kInvInteger[5].hi +
            t2 * (-kInvInteger[7].hi + t2 * (kInvInteger[9].hi + t2 * -kInvInteger[11].hi)));
  return t + t * t2 * p;
}

// The same in double-double, to t^23/23: the first term left out is below 2^-123 |t|.
inline DD atan_small_dd(DD t) {
  static constexpr DD kCoefficients[] = {
      dd_neg(kInvInteger[23]), kInvInteger[21], dd_neg(kInvInteger[19]), kInvInteger[17],
      dd_neg(kInvInteger[15]), kInvInteger[13], dd_neg(kInvInteger[11]), kInvInteger[9],
      dd_neg(kInvInteger[7]),  kInvInteger[5],  dd_neg(kInvInteger[3]),
  };
  const DD t2 = dd_mul(t, t);
  const DD p = dd_polynomial(kCoefficients, t2);
  return dd_add(t, dd_mul(dd_mul(t, t2), p));
}

// atan(k/16) + atan(t) in double; relative error below 2^-50.5 (see README.md).
inline double atan_reduced(const AtanReduction& r) {
  return kAtanK16[r.k].hi + atan_small(r.num / r.den);
}

// The same in double-double, relative error below 2^-100.
inline DD atan_reduced_dd(const AtanReduction& r) {
  const DD t = dd_div({r.num, 0.0}, {r.den, 0.0});
  return dd_add(kAtanK16[r.k], atan_small_dd(t));
}

}  // namespace ostrevane::portable_maths::detail
