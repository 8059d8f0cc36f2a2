#include "portable_maths/internal/pow_final_path.h"

// clang-format off: the floating-point settings hold from here on, so they come first.
#include "portable_maths/strict_floating_point.h"
// clang-format on

#include <bit>
#include <cstdint>
#include <optional>

#include "portable_maths/internal/fixed_point.h"
#include "portable_maths/internal/natural.h"
#include "portable_maths/internal/tables.h"

namespace ostrevane::portable_maths::detail {

namespace {

constexpr std::uint64_t kSignBit = 0x8000000000000000ull;
constexpr std::uint64_t kMantissaMask = (1ull << 52) - 1;
constexpr double kInf = std::bit_cast<double>(0x7FF0000000000000ull);

// The first evaluation's fraction limbs: 256 bits.
constexpr int kFirstFractionLimbs = 8;

// |v| = significand 2^exponent, for finite v != 0, the significand below 2^53.
struct Binary {
  std::uint64_t significand;
  std::int64_t exponent;
};

Binary binary_of(double v) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(v) & ~kSignBit;
  const auto biased = static_cast<std::int64_t>(bits >> 52);
  std::uint64_t significand = bits & kMantissaMask;
  if (biased != 0) significand |= 1ull << 52;
  return {significand, (biased == 0 ? 1 : biased) - 1075};
}

// The same with an odd significand.
Binary odd_binary_of(double v) {
  Binary b = binary_of(v);
  const int zeros = std::countr_zero(b.significand);
  return {b.significand >> zeros, b.exponent + zeros};
}

// 2^g rounded to a double: 0 for g <= -1075 (2^-1075 is a tie between 0 and 2^-1074), infinity
// for g >= 1024.
double power_of_two(std::int64_t g) {
  if (g > 1023) return kInf;
  if (g >= -1022) return std::bit_cast<double>(static_cast<std::uint64_t>(g + 1023) << 52);
  if (g >= -1074) return std::bit_cast<double>(1ull << (g + 1074));
  return 0.0;
}

// x = 2^a: x^y = 2^(a y), a double or a tie when a y is an integer, irrational otherwise.
std::optional<double> exact_power_of_two(std::int64_t a, double y) {
  const Binary b = odd_binary_of(y);
  const auto n = static_cast<std::int64_t>(b.significand);
  // |a y| < 1077, since |y log x| < 746: the products below stay small.
  if (b.exponent > 11) return std::nullopt;  // |y| >= 2^64: overflowed before
  std::int64_t g;
  if (b.exponent >= 0) {
    g = a * n * (std::int64_t{1} << b.exponent);
  } else {
    if (b.exponent < -11) return std::nullopt;  // 2^-exponent does not divide |a| < 2^11
    const std::int64_t divisor = std::int64_t{1} << -b.exponent;
    if (a % divisor != 0) return std::nullopt;
    g = a / divisor * n;
  }
  return power_of_two(y < 0.0 ? -g : g);
}

// y = n / 2^k with 1 <= |n| <= 64 and k <= 6, n odd when k > 0.
struct SmallFraction {
  std::int64_t n;
  int k;
};

std::optional<SmallFraction> small_fraction(double y) {
  const Binary b = odd_binary_of(y);
  if (b.significand > 64) return std::nullopt;
  std::int64_t n = static_cast<std::int64_t>(b.significand);
  int k = 0;
  if (b.exponent >= 0) {
    if (b.exponent > 6) return std::nullopt;
    n <<= b.exponent;
    if (n > 64) return std::nullopt;
  } else {
    if (b.exponent < -6) return std::nullopt;
    k = static_cast<int>(-b.exponent);
  }
  return SmallFraction{y < 0.0 ? -n : n, k};
}

// x^(n / 2^k) rounded exactly: the result is `lower` or the double above it, and which one
// follows from the sign of x^(n / 2^k) - mu for their midpoint mu, found in integers by raising
// both sides to the power 2^k.
double decide_by_powers(const PowContext& context, SmallFraction fraction) {
  const std::uint64_t lower_bits = std::bit_cast<std::uint64_t>(context.lower);
  const double upper = std::bit_cast<double>(lower_bits + 1);  // DBL_MAX + 1 ulp is infinity
  // lower = C 2^q, upper = (C + 1) 2^q, mu = (2 C + 1) 2^(q - 1).
  const Binary lower = binary_of(context.lower);
  const std::uint64_t c = context.lower == 0.0 ? 0 : lower.significand;
  const std::int64_t q = context.lower == 0.0 ? -1074 : lower.exponent;
  const Natural mu(2 * c + 1);
  const Binary x = odd_binary_of(context.x);
  const Natural odd_x(x.significand);
  const std::int64_t t = std::int64_t{1} << fraction.k;
  int sign;
  if (fraction.n > 0) {
    // x^n against mu^(2^k)
    sign =
        compare_scaled(odd_x.power(static_cast<std::uint64_t>(fraction.n)), x.exponent * fraction.n,
                       mu.power(static_cast<std::uint64_t>(t)), (q - 1) * t);
  } else {
    // 1 against mu^(2^k) x^|n|
    const std::int64_t m = -fraction.n;
    sign = -compare_scaled(
        mu.power(static_cast<std::uint64_t>(t)) * odd_x.power(static_cast<std::uint64_t>(m)),
        (q - 1) * t + x.exponent * m, Natural(1), 0);
  }
  if (sign < 0) return context.lower;
  if (sign > 0) return upper;
  return (c & 1) == 0 ? context.lower : upper;
}

// exp(z) for |z| <= 3/4 by its Taylor series; *error receives a bound in ulps. With t_j the
// computed z^j/j! (one truncation in the product, one in the division), each t_j is within
// 2 + (|z|/j) 8 <= 8 ulps of the exact term; the loop ends at the first t_j that is 0, where the
// exact terms from z^j/j! on add up to below 8 / (1 - 3/8) < 13 ulps.
Fixed exp_series(const Fixed& z, double* error) {
  const Fixed one = Fixed::from_integer(1, false, z.fraction_limbs());
  Fixed sum = one;
  Fixed term = one;
  std::uint32_t j = 1;
  for (;; ++j) {
    term = (term * z).divided_by(j);
    if (term.is_zero()) break;
    sum = sum + term;
  }
  *error = 8.0 * j + 8.0;
  return sum;
}

// log(1 + d) for |d| <= 1/4 by its series, d taken as exact; *error receives a bound in ulps.
// The computed powers of d stay within 4/3 ulps of the exact ones (one truncation each, earlier
// errors shrinking by |d|), each term within 2 ulps; at the first power that is 0 the rest of the
// series is below 1 ulp.
Fixed log1p_series(const Fixed& d, double* error) {
  Fixed sum = d;
  Fixed power = d;
  std::uint32_t j = 2;
  for (;; ++j) {
    power = power * d;
    if (power.is_zero()) break;
    const Fixed term = power.divided_by(j);
    sum = j % 2 == 0 ? sum - term : sum + term;
  }
  *error = 2.0 * j + 2.0;
  return sum;
}

enum class Outcome { kDecided, kUndecided, kOutOfReach };

struct Evaluation {
  Outcome outcome;
  double result;
};

// log v = l0 + log(v e^-l0) for an approximation l0 of log v and d = v e^-l0 - 1 small: within
// *error ulps, given e^-l0 within e_exp ulps and d within e_d ulps of their exact values. Since
// |d| <= 1/4, an error e_d in d changes log(1 + d) by at most 4/3 (1 + tiny) e_d <= 1.5 e_d.
std::optional<Fixed> log_from(const Fixed& l0, const Fixed& d, double e_d, double* error) {
  if (!d.magnitude_below_power(2)) return std::nullopt;
  double e_series;
  const Fixed series = log1p_series(d, &e_series);
  *error = e_series + 1.5 * e_d;
  return l0 + series;
}

// One evaluation with 32 f fraction bits: x^y = 2^k exp(r), r = (y e - k) log 2 + y log m.
Evaluation evaluate(const PowContext& context, std::uint64_t m53, int f) {
  const Fixed one = Fixed::from_integer(1, false, f);
  const Evaluation out_of_reach{Outcome::kOutOfReach, 0.0};

  // log 2 from the three-part constant l0 (to 2^-150): d = 2 e^-l0 - 1.
  const Fixed l0 = Fixed::from_double(kLn2Parts[0], 0, f) + Fixed::from_double(kLn2Parts[1], 0, f) +
                   Fixed::from_double(kLn2Parts[2], 0, f);
  double e_exp2;
  const Fixed inverse2 = exp_series(-l0, &e_exp2);
  double e_ln2;
  const std::optional<Fixed> ln2 = log_from(l0, inverse2.scaled(1) - one, 2.0 * e_exp2, &e_ln2);
  if (!ln2) return out_of_reach;

  // log m from the double-double y0: d = m e^-y0 - 1, with m e^-y0 within m e_exp + 1 ulps
  // (m < 1.418, one truncation).
  const Fixed y0 =
      Fixed::from_double(context.log_m.hi, 0, f) + Fixed::from_double(context.log_m.lo, 0, f);
  if (!y0.magnitude_below_power(1)) return out_of_reach;
  double e_exp0;
  const Fixed inverse = exp_series(-y0, &e_exp0);
  double e_log_m;
  const std::optional<Fixed> log_m =
      log_from(y0, inverse.times(m53).scaled(-53) - one, 1.5 * e_exp0 + 1.0, &e_log_m);
  if (!log_m) return out_of_reach;

  // y = Y 2^c; a = y e - k exactly, or within one ulp when y e has bits below the precision.
  const Binary y = binary_of(context.y);
  const bool y_negative = context.y < 0.0;
  const std::uint64_t abs_e = context.log_e < 0 ? static_cast<std::uint64_t>(-context.log_e)
                                                : static_cast<std::uint64_t>(context.log_e);
  if (abs_e != 0 && y.exponent > 0) return out_of_reach;  // |y| >= 2^53 with e != 0 overflows
  const std::uint64_t abs_k = context.k < 0 ? static_cast<std::uint64_t>(-context.k)
                                            : static_cast<std::uint64_t>(context.k);
  const Fixed a = Fixed::from_integer(y.significand * abs_e, y_negative != (context.log_e < 0), f)
                      .scaled(y.exponent) -
                  Fixed::from_integer(abs_k, context.k < 0, f);
  const double abs_y = y_negative ? -context.y : context.y;
  const double a_bound = abs_y * static_cast<double>(abs_e) + static_cast<double>(abs_k) + 1.0;
  // a log 2: |a| e_ln2 from log 2, 0.7 ulp from a, 1 from the truncation.
  const Fixed t1 = a * *ln2;
  // y log m: |y| e_log_m, and 1 ulp when the scaling drops bits.
  Fixed t2 = log_m->times(y.significand).scaled(y.exponent);
  if (y_negative) t2 = -t2;
  const Fixed r = t1 + t2;
  const double e_r = a_bound * e_ln2 + abs_y * e_log_m + 3.0;
  // An error of 2^-8 or more in r leaves nothing to decide at this precision; below it, r is
  // within 0.35 + 2^-8 of 0 if k is right.
  if (32 * f <= 1000 && !(e_r < pow2(32 * f - 8))) return {Outcome::kUndecided, 0.0};
  if (!r.magnitude_below_power(1)) return out_of_reach;

  // exp(r): the series' error, and an error e_r in r is one of exp(r) e_r < 1.65 e_r in the result.
  double e_exp;
  const Fixed v = exp_series(r, &e_exp);
  const double e_v = e_exp + 2.0 * e_r + 1.0;

  // Both ends of v +- e_v (rounded up: the bound's own roundings are below 2^-40 of it), scaled
  // by 2^k, rounded to doubles: the rounding is monotonic, so when they agree every value
  // between them rounds to the same double.
  const Fixed error = Fixed::from_double(e_v * (1.0 + 0x1p-40) + 1.0, -32 * f, f);
  const Fixed low = v - error;
  if (low.negative()) return out_of_reach;
  const std::int64_t scale = static_cast<std::int64_t>(context.k) - 32 * f;
  const double low_result = round_to_double(low.magnitude(), scale);
  const double high_result = round_to_double((v + error).magnitude(), scale);
  if (std::bit_cast<std::uint64_t>(low_result) != std::bit_cast<std::uint64_t>(high_result)) {
    return {Outcome::kUndecided, 0.0};
  }
  return {Outcome::kDecided, low_result};
}

}  // namespace

double pow_by_evaluation(const PowContext& context, int fraction_limbs, int* bits) noexcept {
  // m 2^53 = x 2^(53 - e), an integer: m >= 0.709 keeps the shift of x's significand >= 0.
  const Binary x = binary_of(context.x);
  const std::int64_t shift = x.exponent + 53 - context.log_e;
  if (shift < 0 || shift > 64) return context.lower;  // out of reach (m out of its interval)
  const std::uint64_t m53 = x.significand << shift;
  for (int f = fraction_limbs;; f *= 2) {
    const Evaluation evaluation = evaluate(context, m53, f);
    if (evaluation.outcome == Outcome::kDecided) {
      if (bits != nullptr) *bits = 32 * f;
      return evaluation.result;
    }
    // Out of reach means an approximation from the double-double evaluation that its error
    // bounds exclude; the nearest double below the midpoint is all that is left.
    if (evaluation.outcome == Outcome::kOutOfReach) return context.lower;
  }
}

PowPath pow_final_path_case(const PowContext& context) noexcept {
  const Binary x = odd_binary_of(context.x);
  if (x.significand == 1 && exact_power_of_two(x.exponent, context.y)) return PowPath::kPowerOfTwo;
  if (small_fraction(context.y)) return PowPath::kExactComparison;
  return PowPath::kEvaluation;
}

double pow_final_path(const PowContext& context) noexcept {
  const Binary x = odd_binary_of(context.x);
  if (x.significand == 1) {
    if (const std::optional<double> exact = exact_power_of_two(x.exponent, context.y)) {
      return *exact;
    }
  }
  if (const std::optional<SmallFraction> fraction = small_fraction(context.y)) {
    return decide_by_powers(context, *fraction);
  }
  return pow_by_evaluation(context, kFirstFractionLimbs, nullptr);
}

}  // namespace ostrevane::portable_maths::detail
