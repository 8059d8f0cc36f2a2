// Double-double arithmetic from IEEE-754 additions and multiplications alone (no fused
// multiply-add): a value is hi + lo with |lo| <= ulp(hi)/2 after normalisation.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace ostrevane::portable_maths::detail {

struct DD {
  double hi;
  double lo;
};

// s + e == a + b exactly, for any a and b (no overflow).
inline DD two_sum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  const double e = (a - (s - bb)) + (b - bb);
  return {s, e};
}

// s + e == a + b exactly, when |a| >= |b| or a == 0.
inline DD fast_two_sum(double a, double b) {
  const double s = a + b;
  const double e = b - (s - a);
  return {s, e};
}

// a == hi + lo with hi and lo of at most 26 significant bits each (|a| < 2^995).
inline DD split(double a) {
  const double t = 134217729.0 * a;  // 2^27 + 1
  const double hi = t - (t - a);
  return {hi, a - hi};
}

// p + e == a * b exactly, barring overflow and underflow of e.
inline DD two_prod(double a, double b) {
  const double p = a * b;
  const DD as = split(a);
  const DD bs = split(b);
  const double e = ((as.hi * bs.hi - p) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo;
  return {p, e};
}

// Same with b already split.
inline DD two_prod_split(double a, DD bs, double b) {
  const double p = a * b;
  const DD as = split(a);
  const double e = ((as.hi * bs.hi - p) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo;
  return {p, e};
}

// a with its 27 lowest significand bits cleared: 26 significant bits at most, and a minus it
// has 27 at most.
inline double high_half(double a) {
  return std::bit_cast<double>(std::bit_cast<std::uint64_t>(a) & 0xFFFFFFFFF8000000ull);
}

// p + e == a * b within 2^-103 |a b|: the splits are by bit masks, and only the product of the
// two low halves (up to 54 bits) rounds.
inline DD two_prod_masked(double a, double b) {
  const double p = a * b;
  const double ah = high_half(a);
  const double bh = high_half(b);
  const double al = a - ah;
  const double bl = b - bh;
  const double e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
  return {p, e};
}

inline DD dd_add(DD a, DD b) {
  DD s = two_sum(a.hi, b.hi);
  const DD t = two_sum(a.lo, b.lo);
  s = fast_two_sum(s.hi, s.lo + t.hi);
  return fast_two_sum(s.hi, s.lo + t.lo);
}

inline DD dd_add_d(DD a, double b) {
  const DD s = two_sum(a.hi, b);
  return fast_two_sum(s.hi, s.lo + a.lo);
}

inline constexpr DD dd_neg(DD a) { return {-a.hi, -a.lo}; }

inline DD dd_sub(DD a, DD b) { return dd_add(a, dd_neg(b)); }

inline DD dd_mul(DD a, DD b) {
  const DD p = two_prod(a.hi, b.hi);
  return fast_two_sum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

inline DD dd_mul_d(DD a, double b) {
  const DD p = two_prod(a.hi, b);
  return fast_two_sum(p.hi, p.lo + a.lo * b);
}

inline DD dd_div(DD a, DD b) {
  const double q1 = a.hi / b.hi;
  DD r = dd_sub(a, dd_mul_d(b, q1));
  const double q2 = r.hi / b.hi;
  r = dd_sub(r, dd_mul_d(b, q2));
  const double q3 = r.hi / b.hi;
  return dd_add_d(fast_two_sum(q1, q2), q3);
}

// 2^n for -1022 <= n <= 1023.
inline double pow2(int n) {
  return std::bit_cast<double>(static_cast<std::uint64_t>(n + 1023) << 52);
}

// A polynomial in double-double by nested multiplication: c[0] x^(N-1) + ... + c[N-1],
// coefficients given highest degree first.
template <std::size_t N>
inline DD dd_polynomial(const DD (&c)[N], DD x) {
  DD p = c[0];
  for (std::size_t i = 1; i < N; ++i) p = dd_add(dd_mul(p, x), c[i]);
  return p;
}

}  // namespace ostrevane::portable_maths::detail
