#include "portable_maths/sincosf.h"

// clang-format off: the floating-point settings hold from here on, so they come first.
#include "portable_maths/strict_floating_point.h"
// clang-format on

#include <bit>
#include <cstdint>

#include "portable_maths/internal/accurate_paths.h"
#include "portable_maths/internal/double_double.h"
#include "portable_maths/internal/float_rounding.h"
#include "portable_maths/internal/tables.h"

namespace ostrevane::portable_maths {

namespace {

using namespace detail;

// |x| = (n + f) pi/32 modulo 2 pi with n in 0 .. 63 and r = f pi/32 in [-pi/64, pi/64].
struct Reduced {
  int n;
  DD r;
};

// Bits [pos, pos + 64) of the little-endian 256-bit number p; bits below 0 read as 0.
std::uint64_t bits_at(const std::uint32_t (&p)[8], int pos) {
  auto limb = [&p](int i) -> std::uint64_t { return i >= 0 && i < 8 ? p[i] : 0; };
  const int index = pos >= 0 ? pos / 32 : -((31 - pos) / 32);
  const int shift = pos - 32 * index;
  const std::uint64_t low = limb(index) | (limb(index + 1) << 32);
  const std::uint64_t high = limb(index + 2);
  return shift == 0 ? low : (low >> shift) | (high << (64 - shift));
}

// Exact reduction of any finite a >= 0: a = m 2^e with m < 2^24, and a 32/pi modulo 64 only
// needs the bits of 1/pi from the weight 2^-e on (the earlier ones give multiples of 64). A
// window of 224 bits starting at most 31 bits before that leaves at least 187 fraction bits in
// the product m * window, of which the bits below 2^-163 are unreliable (the window's end).
// The fraction is kept to 192 bits and turned into a double-double of 106 bits.
Reduced reduce_exact(float a) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(a);
  const int biased = static_cast<int>(bits >> 23);
  std::uint32_t m = bits & 0x7FFFFFu;
  int e = -149;
  if (biased != 0) {
    m |= 0x800000u;
    e = biased - 150;
  }
  const int word = (e + 159) >> 5;  // first window word: kInvPiWords[word .. word + 6]
  std::uint32_t p[8];
  std::uint64_t carry = 0;
  for (int i = 0; i < 7; ++i) {
    const std::uint64_t product = static_cast<std::uint64_t>(m) * kInvPiWords[word + 6 - i] + carry;
    p[i] = static_cast<std::uint32_t>(product);
    carry = product >> 32;
  }
  p[7] = static_cast<std::uint32_t>(carry);
  // The window's last bit has weight 2^-(32 word + 64), so a 32/pi = p 2^-fraction_bits.
  const int fraction_bits = 32 * word + 64 - e - 5;
  int n = static_cast<int>(bits_at(p, fraction_bits) & 63u);
  std::uint64_t f0 = bits_at(p, fraction_bits - 64);
  std::uint64_t f1 = bits_at(p, fraction_bits - 128);
  std::uint64_t f2 = bits_at(p, fraction_bits - 192);
  bool negative = false;
  if (f0 >> 63) {  // fraction >= 1/2: round n up and negate the 192-bit fraction
    n = (n + 1) & 63;
    negative = true;
    f2 = ~f2 + 1;
    f1 = ~f1 + (f2 == 0 ? 1 : 0);
    f0 = ~f0 + (f2 == 0 && f1 == 0 ? 1 : 0);
  }
  if ((f0 | f1 | f2) == 0) return {n, {0.0, 0.0}};
  int shift = 0;
  while (f0 == 0) {
    f0 = f1;
    f1 = f2;
    f2 = 0;
    shift += 64;
  }
  const int lz = std::countl_zero(f0);
  if (lz != 0) {
    f0 = (f0 << lz) | (f1 >> (64 - lz));
    f1 = (f1 << lz) | (f2 >> (64 - lz));
  }
  shift += lz;
  // The fraction is (f0 2^64 + f1) 2^-(128 + shift) and more bits below.
  const double hi = static_cast<double>(f0 >> 11) * pow2(-53 - shift);
  const double lo = static_cast<double>(((f0 & 0x7FFu) << 42) | (f1 >> 22)) * pow2(-106 - shift);
  DD r = dd_mul({hi, lo}, kPiOver32);
  if (negative) r = dd_neg(r);
  return {n, r};
}

// Reduction of 2^-12 <= a < 2^16 in double for the fast path: k = a 32/pi rounded, and
// r = a - k pi/32 with pi/32 in three parts. k < 2^20, so k part0 and k part1 are exact, and
// a - k part0 is exact (both are multiples of 2^-35 and the difference is below 2^-4); the two
// other subtractions and k part1 round, so r is within 2^-52 |r| + 2^-70 of a - k pi/32.
struct FastReduced {
  int n;
  double r;
};

FastReduced reduce_fast(double a) {
  constexpr double kShift = 0x1.8p52;
  const double shifted = a * k32OverPi + kShift;
  const int n = static_cast<int>(std::bit_cast<std::uint64_t>(shifted) & 63u);
  const double k = shifted - kShift;
  return {n, ((a - k * kPiOver32Parts[0]) - k * kPiOver32Parts[1]) - k * kPiOver32Parts[2]};
}

struct SinCos {
  double sin;
  double cos;
};

// sin and cos of n pi/32 + r in double: sin r to r^7/7! (the rest is below 2^-57), cos r to
// r^6/6! (the rest is below 2^-50).
SinCos sincos_fast(int n, double r) {
  const double r2 = r * r;
  const double sp = -kInvFactorial[3].hi + r2 * (kInvFactorial[5].hi - r2 * kInvFactorial[7].hi);
  const double cp = -kInvFactorial[2].hi + r2 * (kInvFactorial[4].hi - r2 * kInvFactorial[6].hi);
  const double sr = r + r * r2 * sp;
  const double cr = 1.0 + r2 * cp;
  const double sa = kSinPiOver32[n].hi;
  const double ca = kSinPiOver32[(n + 16) & 63].hi;
  return {sa * cr + ca * sr, ca * cr - sa * sr};
}

// The same in double-double: sin r to r^17/17!, cos r to r^18/18!.
DD sin_cos_accurate(int n, DD r, bool want_sin) {
  static constexpr DD kSin[] = {
      kInvFactorial[17], dd_neg(kInvFactorial[15]), kInvFactorial[13], dd_neg(kInvFactorial[11]),
      kInvFactorial[9],  dd_neg(kInvFactorial[7]),  kInvFactorial[5],  dd_neg(kInvFactorial[3])};
  static constexpr DD kCos[] = {
      dd_neg(kInvFactorial[18]), kInvFactorial[16],         dd_neg(kInvFactorial[14]),
      kInvFactorial[12],         dd_neg(kInvFactorial[10]), kInvFactorial[8],
      dd_neg(kInvFactorial[6]),  kInvFactorial[4],          dd_neg(kInvFactorial[2])};
  const DD r2 = dd_mul(r, r);
  const DD sr = dd_add(r, dd_mul(dd_mul(r, r2), dd_polynomial(kSin, r2)));
  const DD cr = dd_add_d(dd_mul(r2, dd_polynomial(kCos, r2)), 1.0);
  const DD sa = kSinPiOver32[n];
  const DD ca = kSinPiOver32[(n + 16) & 63];
  if (want_sin) return dd_add(dd_mul(sa, cr), dd_mul(ca, sr));
  return dd_sub(dd_mul(ca, cr), dd_mul(sa, sr));
}

// Error bound of sincos_fast for a result v whose table term is `table` (sa for the sine, ca
// for the cosine): with a zero table term the result is +-sin r or +-cos r, known to 2^-50
// relative and 2^-69 absolute (the reduction); otherwise the products and sums of terms below
// 1 and the series left out add up to under 2^-48 absolute.
double fast_error(double v, double table) {
  const double abs_v = v < 0.0 ? -v : v;
  return abs_v * 0x1p-50 + (table == 0.0 ? 0x1p-69 : 0x1p-48);
}

// The fast result rounded when certain. The bound is under 1024 ulps of v, so that the test on
// v's bits alone is enough, from |v| >= 2^-5 on (2^3 + 2^9 ulps), or with a zero table term
// from |v| >= 2^-25 on (2^3 + 2^9 ulps as well); a nonzero table term makes |v| > sin(pi/64).
bool round_fast(double v, double table, float* out) {
  const std::uint64_t abs_bits = std::bit_cast<std::uint64_t>(v) & 0x7FFFFFFFFFFFFFFFull;
  if (abs_bits >= std::bit_cast<std::uint64_t>(0x1p-5)) return round_to_float_if_far(v, out);
  if (table == 0.0 && abs_bits >= std::bit_cast<std::uint64_t>(0x1p-25)) {
    return round_to_float_if_far(v, out);
  }
  return round_to_float_if_certain(v, fast_error(v, table), out);
}

}  // namespace

void sincosf(float x, float* sin_x, float* cos_x) noexcept {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(x);
  const std::uint32_t abs_bits = bits & 0x7FFFFFFFu;
  if (abs_bits >= 0x7F800000u) {
    *sin_x = *cos_x = canonical_nan_float();
    return;
  }
  // |x| < 2^-12: sin x is within x^3/6 < 2^-25.5 |x| of x and cos x within x^2/2 < 2^-25 of 1,
  // so they round to x and 1.
  if (abs_bits < 0x39800000u) {
    *sin_x = x;
    *cos_x = 1.0f;
    return;
  }
  const float a = std::bit_cast<float>(abs_bits);
  const bool negative = bits != abs_bits;
  Reduced exact = {0, {0.0, 0.0}};
  FastReduced reduced;
  if (abs_bits < 0x47800000u) {
    reduced = reduce_fast(a);
  } else {
    exact = reduce_exact(a);
    reduced = {exact.n, exact.r.hi};
  }
  const SinCos fast = sincos_fast(reduced.n, reduced.r);
  const double sa = kSinPiOver32[reduced.n].hi;
  const double ca = kSinPiOver32[(reduced.n + 16) & 63].hi;
  float s;
  float c;
  const bool sin_certain = round_fast(fast.sin, sa, &s);
  const bool cos_certain = round_fast(fast.cos, ca, &c);
  if (!sin_certain || !cos_certain) {
    // The exact reduction to 106 bits and the double-double evaluation.
    if (abs_bits < 0x47800000u) exact = reduce_exact(a);
    if (!sin_certain) s = round_to_float(sin_cos_accurate(exact.n, exact.r, true));
    if (!cos_certain) c = round_to_float(sin_cos_accurate(exact.n, exact.r, false));
  }
  *sin_x = negative ? -s : s;
  *cos_x = c;
}

float sinf(float x) noexcept {
  float s;
  float c;
  sincosf(x, &s, &c);
  return s;
}

float cosf(float x) noexcept {
  float s;
  float c;
  sincosf(x, &s, &c);
  return c;
}

void detail::sincosf_accurate(float x, float* sin_x, float* cos_x) noexcept {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(x);
  const std::uint32_t abs_bits = bits & 0x7FFFFFFFu;
  const Reduced exact = reduce_exact(std::bit_cast<float>(abs_bits));
  const float s = round_to_float(sin_cos_accurate(exact.n, exact.r, true));
  *sin_x = bits != abs_bits ? -s : s;
  *cos_x = round_to_float(sin_cos_accurate(exact.n, exact.r, false));
}

}  // namespace ostrevane::portable_maths
