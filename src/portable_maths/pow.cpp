#include "portable_maths/pow.h"

// clang-format off: the floating-point settings hold from here on, so they come first.
#include "portable_maths/strict_floating_point.h"
// clang-format on

#include <bit>
#include <cstdint>

#include "portable_maths/internal/accurate_paths.h"
#include "portable_maths/internal/double_double.h"
#include "portable_maths/internal/pow_final_path.h"
#include "portable_maths/internal/tables.h"

namespace ostrevane::portable_maths {

namespace {

using namespace detail;

constexpr std::uint64_t kSignBit = 0x8000000000000000ull;
constexpr std::uint64_t kMantissaMask = (1ull << 52) - 1;
constexpr double kInf = std::bit_cast<double>(0x7FF0000000000000ull);

double canonical_nan() { return std::bit_cast<double>(0x7FF8000000000000ull); }

// The unbiased exponent of a finite non-zero double: negative for |y| < 1.
int unbiased_exponent(std::uint64_t bits) { return static_cast<int>((bits >> 52) & 0x7FF) - 1023; }

bool is_integer(double y) {  // y finite
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(y);
  const int e = unbiased_exponent(bits);
  if (e < 0) return (bits << 1) == 0;
  if (e >= 52) return true;
  return (bits & (kMantissaMask >> e)) == 0;
}

bool is_odd_integer(double y) {  // y finite
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(y);
  const int e = unbiased_exponent(bits);
  if (e < 0 || e > 52) return false;
  const std::uint64_t significand = (bits & kMantissaMask) | (1ull << 52);
  const int units = 52 - e;
  if ((significand & ((1ull << units) - 1)) != 0) return false;
  return ((significand >> units) & 1) != 0;
}

// x = 2^e m with m in [kLogOffset, 2 kLogOffset), and the table interval i of m.
struct LogReduction {
  int e;
  int i;
  DD z;  // m / c_i - 1, exactly: m kLogInvC[i] - 1
};

[[gnu::always_inline]] inline LogReduction reduce_log(double x) {  // x > 0 finite
  std::uint64_t ix = std::bit_cast<std::uint64_t>(x);
  int e_adjust = 0;
  if (ix < (1ull << 52)) {  // subnormal: scale to normal
    ix = std::bit_cast<std::uint64_t>(x * 0x1p52);
    e_adjust = -52;
  }
  const std::uint64_t tmp = ix - kLogOffsetBits;
  const int i = static_cast<int>((tmp >> 45) & 127);
  const std::int64_t e = static_cast<std::int64_t>(tmp) >> 52;
  const std::uint64_t m_bits = ix - (static_cast<std::uint64_t>(e) << 52);
  const double m = std::bit_cast<double>(m_bits);
  // m = m_hi + m_lo with 26 and 27 bits; kLogInvC has 20 bits, so both products are exact and
  // m_hi invc - 1 too (it is within 2^-8 of 0).
  const double m_hi = std::bit_cast<double>(m_bits & ~((1ull << 27) - 1));
  const double m_lo = m - m_hi;
  const double invc = kLogInvC[i];
  return {static_cast<int>(e) + e_adjust, i, two_sum(m_hi * invc - 1.0, m_lo * invc)};
}

// log x = e log 2 - log invc + log(1 + z), |z| < 2^-8 + 2^-19, in double-double: the terms z
// and -z^2/2 in double-double, z^3/3 - ... + z^9/9 in double. The error is below
// |z|^3 2^-50 + |e| 2^-96 + |log x| 2^-101: the series in double and the sum of the small terms
// make the first (a relative 2^-50 of z^3/3 at most; the terms left out are below 2^-56 |z|^3),
// e log(2) without its third part the second (|e| log 2 <= 3 |log x| for e != 0), the sums of
// double-doubles the third. That is a relative error below 2^-67 where |log x| is smallest
// against z (x near 1), far less elsewhere.
[[gnu::always_inline]] inline DD log_fast(const LogReduction& r) {
  const double zh = r.z.hi;
  // z^2 = zz_hi + zz_lo: zh = h + l with h of 26 bits, so h^2 is exact, and l (h + zh) +
  // 2 zh z.lo is within 2^-75 z^2 of the rest.
  const double h = high_half(zh);
  const double zz_hi = h * h;
  const double zz_lo = (zh - h) * (h + zh) + 2.0 * zh * r.z.lo;
  // z^3 (1/3 - z/4 + z^2/5 - ... + z^6/9), evaluated in pairs of terms for a shorter dependency
  // chain.
  const double z2 = zh * zh;
  const double z4 = z2 * z2;
  const double q01 = kInvInteger[3].hi - zh * kInvInteger[4].hi;
  const double q23 = kInvInteger[5].hi - zh * kInvInteger[6].hi;
  const double q45 = kInvInteger[7].hi - zh * kInvInteger[8].hi;
  const double q = (q01 + z2 * q23) + z4 * (q45 + z2 * kInvInteger[9].hi);
  const double p = zh * z2 * q;
  const double ed = r.e;
  const DD lc = kLogMinusLogInvC[r.i];
  const DD s1 = two_sum(ed * kLn2Parts[0], lc.hi);  // e part0 is exact
  const DD s2 = fast_two_sum(zh, -0.5 * zz_hi);     // |zh| > zh^2/2
  const DD s3 = two_sum(s1.hi, s2.hi);
  const double low =
      (ed * kLn2Parts[1] + lc.lo) + (s1.lo + s2.lo) + (s3.lo + r.z.lo) + (p - 0.5 * zz_lo);
  return fast_two_sum(s3.hi, low);
}

// The same in double-double throughout, log(1 + z) to z^15/15; relative error below 2^-100.
DD log_accurate(const LogReduction& r) {
  static constexpr DD kSeries[] = {
      kInvInteger[15], dd_neg(kInvInteger[14]), kInvInteger[13], dd_neg(kInvInteger[12]),
      kInvInteger[11], dd_neg(kInvInteger[10]), kInvInteger[9],  dd_neg(kInvInteger[8]),
      kInvInteger[7],  dd_neg(kInvInteger[6]),  kInvInteger[5],  dd_neg(kInvInteger[4]),
      kInvInteger[3],  dd_neg(kInvInteger[2]),  kInvInteger[1]};
  // log(1 + z) = z (1 - z/2 + z^2/3 - ...)
  const DD series = dd_mul(r.z, dd_polynomial(kSeries, r.z));
  const double ed = r.e;
  DD e_ln2 = dd_add_d(two_prod(ed, kLn2Parts[1]), ed * kLn2Parts[2]);
  e_ln2 = dd_add_d(e_ln2, ed * kLn2Parts[0]);
  return dd_add(dd_add(e_ln2, kLogMinusLogInvC[r.i]), series);
}

// exp(Y) = 2^s R for |Y| < 746: Y = k log(2)/128 + r with |r| <= log(2)/256 (1 + 2^-40),
// exp(Y) = 2^(k >> 7) 2^((k & 127)/128) exp(r).
struct ExpReduction {
  int s;
  int j;
  DD r;
  double k;
};

// k = y.hi 128/log(2) rounded, by the 1.5 2^52 shift; y.hi - k part0 is exact (k < 2^18 and
// part0 has 35 bits).
struct ExpIndex {
  int s;
  int j;
  double kd;
  double t;  // y.hi - k part0
};

[[gnu::always_inline]] inline ExpIndex exp_index(double y_hi) {
  constexpr double kShift = 0x1.8p52;
  const double shifted = y_hi * k128OverLn2 + kShift;
  const std::int64_t k = static_cast<std::int64_t>(std::bit_cast<std::uint64_t>(shifted) -
                                                   std::bit_cast<std::uint64_t>(kShift));
  const double kd = shifted - kShift;
  return {static_cast<int>(k >> 7), static_cast<int>(k & 127), kd, y_hi - kd * kLn2Over128Parts[0]};
}

// The fast path's r, as t + u unnormalised: t = y.hi - k part0 exactly, |u| < 2^-27, and t + u
// within 2^-78 of y - k log(2)/128.
[[gnu::always_inline]] inline ExpReduction reduce_exp_fast(DD y) {
  const ExpIndex index = exp_index(y.hi);
  const double u = (y.lo - index.kd * kLn2Over128Parts[1]) - index.kd * kLn2Over128Parts[2];
  return {index.s, index.j, {index.t, u}, index.kd};
}

// The accurate path's r: within 2^-120 of y - k log(2)/128 (y.hi + y.lo normalised).
ExpReduction reduce_exp_accurate(DD y) {
  const ExpIndex index = exp_index(y.hi);
  DD r = dd_add(two_sum(index.t, y.lo), dd_neg(two_prod(index.kd, kLn2Over128Parts[1])));
  r = dd_add_d(r, -index.kd * kLn2Over128Parts[2]);
  return {index.s, index.j, r, index.kd};
}

// 2^(j/128) exp(r) in double-double, relative error below 2^-68.5 (the series in double,
// 2^-69.5; the reduction, 2^-78; the rounding of the small terms).
[[gnu::always_inline]] inline DD exp_fast(const ExpReduction& e) {
  const double t = e.r.hi;
  const double u = e.r.lo;
  // t^2 (1/2 + t/6 + ... + t^5/7!), evaluated in pairs of terms.
  const double t2 = t * t;
  const double q01 = kInvFactorial[2].hi + t * kInvFactorial[3].hi;
  const double q23 = kInvFactorial[4].hi + t * kInvFactorial[5].hi;
  const double q45 = kInvFactorial[6].hi + t * kInvFactorial[7].hi;
  const double p = t2 * ((q01 + t2 * q23) + (t2 * t2) * q45);
  // exp(t + u) = exp(t) exp(u) = 1 + t + (p + u + u (t + p + u/2 (1 + t))) to 2^-70 (the
  // terms left out are u^2 p / 2 and u^3 / 6, below 2^-72). Times 2^(j/128) = T.hi + T.lo;
  // T.hi t is the exact T.hi_high t_high (26 bits each), the exact T.hi_low t_high, and
  // T.hi t_low (t_low is below 2^-26 t).
  const double small = p + (u + u * ((t + p) + 0.5 * u * (1.0 + t)));
  const DD table = kExp2J128[e.j];
  const double table_high = high_half(table.hi);
  const double t_high = high_half(t);
  const DD s = fast_two_sum(table.hi, table_high * t_high);
  const double lo = s.lo + (((table.hi - table_high) * t_high + table.hi * (t - t_high)) +
                            (table.hi * small + table.lo * (1.0 + t)));
  return fast_two_sum(s.hi, lo);
}

// The same in double-double, exp(r) to r^11/11!; relative error below 2^-100.
DD exp_accurate(const ExpReduction& e) {
  static constexpr DD kSeries[] = {kInvFactorial[11], kInvFactorial[10], kInvFactorial[9],
                                   kInvFactorial[8],  kInvFactorial[7],  kInvFactorial[6],
                                   kInvFactorial[5],  kInvFactorial[4],  kInvFactorial[3],
                                   kInvFactorial[2],  kInvFactorial[1],  kInvFactorial[0]};
  return dd_mul(kExp2J128[e.j], dd_polynomial(kSeries, e.r));
}

// 2^s (hi + lo) rounded to a double when every value within err of hi + lo rounds the same;
// hi + lo is normalised, 0.99 < hi < 2.01, -1080 < s <= 1025. Subnormal results are rounded
// once, at their own quantum.
bool round_scaled_tiny(DD v, int s, double err, double* out);

[[gnu::always_inline]] inline bool round_scaled(DD v, int s, double err, double* out) {
  if (s <= -1000 && (v.hi < pow2(-1022 - s) || (v.hi == pow2(-1022 - s) && v.lo < 0.0))) {
    return round_scaled_tiny(v, s, err, out);
  }
  const double a = v.hi + (v.lo - err);
  const double b = v.hi + (v.lo + err);
  if (a != b) return false;
  if (s > -1022 && s < 1024) {
    *out = a * pow2(s);
  } else {
    // Two exact scalings (the second may overflow, rightly, to inf).
    const int s1 = s / 2;
    *out = a * pow2(s1) * pow2(s - s1);
  }
  return true;
}

bool round_scaled_tiny(DD v, int s, double err, double* out) {
  // Subnormal: the quantum is q = 2^(-1074 - s) in v's scale, and base = 2^52 q has ulp q, so
  // base + v.hi rounds v.hi to a multiple of q; d + v.lo is what that dropped.
  const double q = pow2(-1074 - s);
  const double base = pow2(-1022 - s);
  const double t = base + v.hi;
  const double d = v.hi - (t - base);  // exact
  const double w = d + v.lo;
  const double half = 0.5 * q;
  double n;
  if (w + err < half && w - err > -half) {
    n = t;
  } else if (w - err > half) {
    n = t + q;
  } else if (w + err < -half) {
    n = t - q;
  } else if (err == 0.0) {
    // A tie as far as the last resort goes: the even neighbour.
    const double other = w > 0.0 ? t + q : t - q;
    n = (std::bit_cast<std::uint64_t>(t) & 1) == 0 ? t : other;
  } else {
    return false;
  }
  *out = (n - base) * pow2(s + 60) * 0x1p-60;  // (n - base) 2^s = j 2^-1074, exact
  return true;
}

// The double just below the midpoint nearest to 2^s (v.hi + v.lo): the nearest double d, or the
// one below it when v lies below d. v - d is computed exactly enough for its sign: d 2^-s is
// within a factor 2 of v.hi, so v.hi - d 2^-s is exact.
double lower_candidate(DD v, int s) {
  double d = 0.0;
  round_scaled(v, s, 0.0, &d);  // with no error to allow for, it always rounds
  if (d == kInf) return std::bit_cast<double>(0x7FEFFFFFFFFFFFFFull);
  if (d == 0.0) return 0.0;
  const int s1 = -s / 2;
  const double scaled = d * pow2(s1) * pow2(-s - s1);
  if ((v.hi - scaled) + v.lo >= 0.0) return d;
  return std::bit_cast<double>(std::bit_cast<std::uint64_t>(d) - 1);
}

// What the accurate path knows, for the final path.
PowContext final_context(const LogReduction& lr, double x, double y, DD v, const ExpReduction& e) {
  // k = round(y log x / log 2) from k128 = 128 s + j = round(y log x 128 / log 2).
  const int k = e.s + (e.j >= 64 ? 1 : 0);
  const DD log_m = log_accurate({0, lr.i, lr.z});
  return {x, y, lower_candidate(v, e.s), lr.e, log_m, k};
}

// Records nothing: what pow itself passes below.
struct NoRecord {
  void operator()(PowPath) const {}
};

// The accurate path: double-double throughout. abs_y approximates |y log x|; record learns which
// step decided.
template <typename Record>
double pow_positive_accurate(const LogReduction& lr, double x, double y, double abs_y,
                             Record record) {
  const DD l2 = log_accurate(lr);
  const DD big_y2 = dd_mul_d(l2, y);
  const ExpReduction er2 = reduce_exp_accurate(big_y2);
  const DD r2 = exp_accurate(er2);
  double result;
  if (round_scaled(r2, er2.s, (1.0 + abs_y) * 0x1p-96 * r2.hi, &result)) {
    record(PowPath::kAccurate);
    return result;
  }
  // Within 2^-86 of a midpoint: the final path decides.
  const PowContext context = final_context(lr, x, y, r2, er2);
  record(pow_final_path_case(context));
  return pow_final_path(context);
}

// x^y for x > 0 finite, y finite non-zero with |y| <= 2^64 (x = 1 gives 1).
template <typename Record = NoRecord>
double pow_positive(double x, double y, Record record = {}) {
  const LogReduction lr = reduce_log(x);
  const DD l = log_fast(lr);
  // y log x as y l.hi in two doubles (to 2^-103), plus y l.lo; left unnormalised, since only
  // its leading part is needed soon.
  DD big_y = two_prod_masked(y, l.hi);
  big_y.lo += y * l.lo;
  // exp(709.79) > 2^1024 (1 - 2^-54) and exp(-745.14) < 2^-1075: inf and 0 for sure.
  if (big_y.hi > 709.79 || big_y.hi < -745.14) {
    record(PowPath::kFast);
    return big_y.hi > 0.0 ? kInf : 0.0;
  }
  const double abs_y = big_y.hi < 0.0 ? -big_y.hi : big_y.hi;
  const ExpReduction er = reduce_exp_fast(big_y);
  const DD r = exp_fast(er);
  // An error d in y log x is a relative error d in the result: |y| times log_fast's bound is
  // below |y z^3| 2^-50 + |y log x| 2^-94, the product adds |y log x| 2^-100, and exp_fast a
  // relative 2^-68.5; with |y log x| < 746, all but the first are below 1.0625 2^-67.
  const double yz3 = y * (lr.z.hi * lr.z.hi * lr.z.hi);
  const double relative_error = (yz3 < 0.0 ? -yz3 : yz3) * 0x1p-50 + 0x1.1p-67;
  double result;
  if (round_scaled(r, er.s, relative_error * r.hi, &result)) {
    record(PowPath::kFast);
    return result;
  }
  return pow_positive_accurate(lr, x, y, abs_y, record);
}

}  // namespace

double pow(double x, double y) noexcept {
  const std::uint64_t bx = std::bit_cast<std::uint64_t>(x);
  const std::uint64_t by = std::bit_cast<std::uint64_t>(y);
  // The common case first: x positive, normal and finite, 0 < |y| <= 2^64.
  if (bx - 0x0010000000000000ull < 0x7FE0000000000000ull &&
      (by & ~kSignBit) - 1 < std::bit_cast<std::uint64_t>(0x1p64)) {
    return pow_positive(x, y);
  }
  if ((by << 1) == 0) return 1.0;  // pow(x, +-0) = 1, NaN x too
  if (x == 1.0) return 1.0;        // pow(1, y) = 1, NaN y too
  if (x != x || y != y) return canonical_nan();
  const double ax = std::bit_cast<double>(bx & ~kSignBit);
  const double ay = std::bit_cast<double>(by & ~kSignBit);
  const bool x_negative = (bx & kSignBit) != 0;
  if (ay == kInf) {
    if (ax == 1.0) return 1.0;  // pow(-1, +-inf)
    return (ax > 1.0) == (y > 0.0) ? kInf : 0.0;
  }
  const bool y_odd = is_odd_integer(y);
  if (ax == 0.0) {
    if (y < 0.0) return y_odd && x_negative ? -kInf : kInf;
    return y_odd ? x : 0.0;
  }
  if (ax == kInf) {
    const double magnitude = y < 0.0 ? 0.0 : kInf;
    return x_negative && y_odd ? -magnitude : magnitude;
  }
  bool negate = false;
  if (x_negative) {
    if (!is_integer(y)) return canonical_nan();
    negate = y_odd;
  }
  double result;
  if (ax == 1.0) {
    result = 1.0;
  } else if (ay > 0x1p64) {
    // |log x| >= 2^-53 for x != 1, so |y log x| > 2^11 beyond |y| = 2^64.
    result = (ax > 1.0) == (y > 0.0) ? kInf : 0.0;
  } else {
    result = pow_positive(ax, y);
  }
  return negate ? -result : result;
}

double detail::pow_accurate(double x, double y) noexcept {
  const LogReduction lr = reduce_log(x);
  const DD big_y = dd_mul_d(log_accurate(lr), y);
  if (big_y.hi > 709.79) return kInf;
  if (big_y.hi < -745.14) return 0.0;
  return pow_positive_accurate(lr, x, y, big_y.hi < 0.0 ? -big_y.hi : big_y.hi, NoRecord{});
}

detail::PowPath detail::pow_path(double x, double y) noexcept {
  PowPath path = PowPath::kFast;
  pow_positive(x, y, [&path](PowPath p) { path = p; });
  return path;
}

double detail::pow_evaluated(double x, double y, int fraction_limbs, int* bits) noexcept {
  const LogReduction lr = reduce_log(x);
  const DD big_y = dd_mul_d(log_accurate(lr), y);
  const ExpReduction er = reduce_exp_accurate(big_y);
  return pow_by_evaluation(final_context(lr, x, y, exp_accurate(er), er), fraction_limbs, bits);
}

}  // namespace ostrevane::portable_maths
