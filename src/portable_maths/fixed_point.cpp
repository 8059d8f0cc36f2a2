#include "portable_maths/internal/fixed_point.h"

// clang-format off: the floating-point settings hold from here on, so they come first.
#include "portable_maths/strict_floating_point.h"
// clang-format on

#include <bit>
#include <cstddef>

namespace ostrevane::portable_maths::detail {

namespace {

using Limbs = std::vector<std::uint32_t>;

// -1, 0 or 1 as a < b; both of the same length.
int compare_limbs(const Limbs& a, const Limbs& b) {
  for (std::size_t i = a.size(); i-- > 0;) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

// a + b, of the same length; the caller keeps the sum in range.
Limbs add_limbs(const Limbs& a, const Limbs& b) {
  Limbs sum(a.size());
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::uint64_t t = std::uint64_t{a[i]} + b[i] + carry;
    sum[i] = static_cast<std::uint32_t>(t);
    carry = t >> 32;
  }
  return sum;
}

// a - b for a >= b, of the same length.
Limbs subtract_limbs(const Limbs& a, const Limbs& b) {
  Limbs difference(a.size());
  std::uint64_t borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::uint64_t t = std::uint64_t{a[i]} - b[i] - borrow;
    difference[i] = static_cast<std::uint32_t>(t);
    borrow = (t >> 32) != 0 ? 1 : 0;
  }
  return difference;
}

// Bit `index` of the magnitude; 0 beyond it.
bool bit_at(const Limbs& limbs, std::int64_t index) {
  if (index < 0) return false;
  const auto limb = static_cast<std::size_t>(index / 32);
  if (limb >= limbs.size()) return false;
  return ((limbs[limb] >> (index % 32)) & 1) != 0;
}

// Whether any bit below `index` is set.
bool any_below(const Limbs& limbs, std::int64_t index) {
  if (index <= 0) return false;
  const auto whole = static_cast<std::size_t>(index / 32);
  for (std::size_t i = 0; i < whole && i < limbs.size(); ++i) {
    if (limbs[i] != 0) return true;
  }
  const auto part = static_cast<unsigned>(index % 32);
  if (part == 0 || whole >= limbs.size()) return false;
  return (limbs[whole] & ((std::uint32_t{1} << part) - 1)) != 0;
}

// Bits [from, from + 64) of the magnitude as an integer.
std::uint64_t bits_from(const Limbs& limbs, std::int64_t from) {
  std::uint64_t v = 0;
  for (int i = 63; i >= 0; --i) v = (v << 1) | (bit_at(limbs, from + i) ? 1 : 0);
  return v;
}

std::int64_t bit_length(const Limbs& limbs) {
  for (std::size_t i = limbs.size(); i-- > 0;) {
    if (limbs[i] != 0) return static_cast<std::int64_t>(32 * i + 32) - std::countl_zero(limbs[i]);
  }
  return 0;
}

// The magnitude shifted by p bits (left for p > 0), truncated, in the same number of limbs.
Limbs shift_limbs(const Limbs& limbs, std::int64_t p) {
  Limbs shifted(limbs.size(), 0);
  const auto n = static_cast<std::int64_t>(limbs.size());
  for (std::int64_t i = 0; i < n; ++i) {
    // Limb i of the result holds bits [32 i - p, 32 i - p + 32) of the source.
    const std::int64_t from = 32 * i - p;
    if (from >= 32 * n || from <= -32) continue;
    std::uint64_t v = 0;
    const std::int64_t low_limb = from >= 0 ? from / 32 : -1;
    const auto offset = static_cast<unsigned>(((from % 32) + 32) % 32);
    const auto limb = [&](std::int64_t j) -> std::uint64_t {
      return j >= 0 && j < n ? limbs[static_cast<std::size_t>(j)] : 0;
    };
    v = (limb(low_limb) | (limb(low_limb + 1) << 32)) >> offset;
    shifted[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(v);
  }
  return shifted;
}

}  // namespace

Fixed::Fixed(int fraction_limbs)
    : fraction_limbs_(fraction_limbs), magnitude_(static_cast<std::size_t>(fraction_limbs) + 2) {}

Fixed Fixed::from_integer(std::uint64_t magnitude, bool negative, int fraction_limbs) {
  Fixed v(fraction_limbs);
  const auto f = static_cast<std::size_t>(fraction_limbs);
  v.magnitude_[f] = static_cast<std::uint32_t>(magnitude);
  v.magnitude_[f + 1] = static_cast<std::uint32_t>(magnitude >> 32);
  v.negative_ = negative;
  v.normalise_zero();
  return v;
}

Fixed Fixed::from_double(double v, int p, int fraction_limbs) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t significand = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased != 0) significand |= std::uint64_t{1} << 52;
  // v = significand 2^(exponent), the magnitude is v 2^(p + 32 f).
  const int exponent = (biased == 0 ? 1 : biased) - 1075;
  Fixed result = from_integer(significand, (bits >> 63) != 0, fraction_limbs);
  result.magnitude_ = shift_limbs(result.magnitude_, exponent + p);
  result.normalise_zero();
  return result;
}

bool Fixed::is_zero() const {
  for (const std::uint32_t limb : magnitude_) {
    if (limb != 0) return false;
  }
  return true;
}

bool Fixed::magnitude_below_power(int n) const {
  // Below 2^-n: no integer bits, and the top fraction limb below 2^(32 - n).
  const auto f = static_cast<std::size_t>(fraction_limbs_);
  if (magnitude_[f] != 0 || magnitude_[f + 1] != 0) return false;
  return f == 0 || magnitude_[f - 1] < (std::uint64_t{1} << (32 - n));
}

void Fixed::normalise_zero() {
  if (negative_ && is_zero()) negative_ = false;
}

Fixed operator+(const Fixed& a, const Fixed& b) {
  Fixed sum(a.fraction_limbs_);
  if (a.negative_ == b.negative_) {
    sum.magnitude_ = add_limbs(a.magnitude_, b.magnitude_);
    sum.negative_ = a.negative_;
  } else if (compare_limbs(a.magnitude_, b.magnitude_) >= 0) {
    sum.magnitude_ = subtract_limbs(a.magnitude_, b.magnitude_);
    sum.negative_ = a.negative_;
  } else {
    sum.magnitude_ = subtract_limbs(b.magnitude_, a.magnitude_);
    sum.negative_ = b.negative_;
  }
  sum.normalise_zero();
  return sum;
}

Fixed Fixed::operator-() const {
  Fixed negated = *this;
  negated.negative_ = !negative_;
  negated.normalise_zero();
  return negated;
}

Fixed operator-(const Fixed& a, const Fixed& b) { return a + (-b); }

Fixed operator*(const Fixed& a, const Fixed& b) {
  const std::size_t n = a.magnitude_.size();
  const auto f = static_cast<std::size_t>(a.fraction_limbs_);
  Limbs product(2 * n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t ai = a.magnitude_[i];
    if (ai == 0) continue;
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < n; ++j) {
      // (2^32 - 1)^2 + 2 (2^32 - 1) = 2^64 - 1: no overflow.
      const std::uint64_t t = ai * b.magnitude_[j] + product[i + j] + carry;
      product[i + j] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    product[i + n] = static_cast<std::uint32_t>(carry);
  }
  // The product has 2 f fraction limbs: drop the lowest f.
  Fixed result(a.fraction_limbs_);
  for (std::size_t i = 0; i < n; ++i) result.magnitude_[i] = product[i + f];
  result.negative_ = a.negative_ != b.negative_;
  result.normalise_zero();
  return result;
}

Fixed Fixed::times(std::uint64_t m) const {
  // Two products by 32-bit halves, each exact.
  const auto multiply = [](const Limbs& limbs, std::uint32_t factor) {
    Limbs product(limbs.size());
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < limbs.size(); ++i) {
      const std::uint64_t t = std::uint64_t{limbs[i]} * factor + carry;
      product[i] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    return product;
  };
  Fixed result(fraction_limbs_);
  const Limbs low = multiply(magnitude_, static_cast<std::uint32_t>(m));
  const Limbs high = shift_limbs(multiply(magnitude_, static_cast<std::uint32_t>(m >> 32)), 32);
  result.magnitude_ = add_limbs(low, high);
  result.negative_ = negative_;
  result.normalise_zero();
  return result;
}

Fixed Fixed::divided_by(std::uint32_t d) const {
  Fixed result(fraction_limbs_);
  std::uint64_t remainder = 0;
  for (std::size_t i = magnitude_.size(); i-- > 0;) {
    const std::uint64_t t = (remainder << 32) | magnitude_[i];
    result.magnitude_[i] = static_cast<std::uint32_t>(t / d);
    remainder = t % d;
  }
  result.negative_ = negative_;
  result.normalise_zero();
  return result;
}

Fixed Fixed::scaled(std::int64_t p) const {
  Fixed result = *this;
  result.magnitude_ = shift_limbs(magnitude_, p);
  result.normalise_zero();
  return result;
}

double round_to_double(const std::vector<std::uint32_t>& magnitude, std::int64_t e0) {
  const std::int64_t length = bit_length(magnitude);
  if (length == 0) return 0.0;
  const std::int64_t top = length - 1 + e0;  // the weight of the leading bit
  if (top > 1023) return std::bit_cast<double>(std::uint64_t{0x7FF} << 52);
  // The quantum of the result: 53 bits, or 2^-1074 for subnormal results.
  std::int64_t quantum = top - 52 < -1074 ? -1074 : top - 52;
  const std::int64_t drop = quantum - e0;  // bits of the magnitude below the quantum
  std::uint64_t q = bits_from(magnitude, drop < 0 ? 0 : drop);
  if (drop < 0) {
    q <<= -drop;  // all bits kept, at most 53 of them
  } else {
    const bool half = bit_at(magnitude, drop - 1);
    if (half && (any_below(magnitude, drop - 1) || (q & 1) != 0)) ++q;
    if (q == std::uint64_t{1} << 53) {
      q >>= 1;
      ++quantum;
    }
  }
  if (q >= std::uint64_t{1} << 52) {
    if (quantum + 52 > 1023) return std::bit_cast<double>(std::uint64_t{0x7FF} << 52);
    return std::bit_cast<double>((static_cast<std::uint64_t>(quantum + 52 + 1023) << 52) |
                                 (q - (std::uint64_t{1} << 52)));
  }
  return std::bit_cast<double>(q);  // subnormal: the quantum is 2^-1074
}

}  // namespace ostrevane::portable_maths::detail
