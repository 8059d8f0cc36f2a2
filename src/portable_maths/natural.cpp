/*
 * Arbitrary-precision non-negative integers are stored as little-endian 32-bit limbs with no high
 * zero limb, so zero is the empty vector. Construction, left shifts, schoolbook multiplication and
 * square-and-multiply powers each build a limb vector and then trim it. compare depends on that
 * trimmed form to order by limb count first. compare_scaled orders a 2^p against b 2^q by top-bit
 * position, then by aligning the shorter significand.
 */
#include "portable_maths/internal/natural.h"

// clang-format off: the floating-point settings hold from here on, so they come first.
#include "portable_maths/strict_floating_point.h"
// clang-format on

#include <bit>
#include <cstddef>

namespace ostrevane::portable_maths::detail {

Natural::Natural(std::uint64_t value) {
  while (value != 0) {
    limbs_.push_back(static_cast<std::uint32_t>(value));
    value >>= 32;
  }
}

void Natural::trim() {
  while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
}

std::int64_t Natural::bit_length() const {
  if (limbs_.empty()) return 0;
  // Example: limbs {5, 1} give 64 - 31 = 33 bits.
  return static_cast<std::int64_t>(32 * limbs_.size()) - std::countl_zero(limbs_.back());
}

Natural Natural::shifted_left(std::uint64_t bits) const {
  if (limbs_.empty()) return {};
  const std::size_t whole = static_cast<std::size_t>(bits / 32);
  const unsigned part = static_cast<unsigned>(bits % 32);
  Natural result;
  // The extra top limb takes the bits pushed out of the highest limb; trim drops it when it stays
  // zero.
  result.limbs_.assign(whole + limbs_.size() + 1, 0);
  for (std::size_t i = 0; i < limbs_.size(); ++i) {
    const std::uint64_t moved = static_cast<std::uint64_t>(limbs_[i]) << part;
    // An OR rather than an assignment, since the previous limb's high part already landed in this
    // slot.
    result.limbs_[whole + i] |= static_cast<std::uint32_t>(moved);
    result.limbs_[whole + i + 1] = static_cast<std::uint32_t>(moved >> 32);
  }
  result.trim();
  return result;
}

Natural operator*(const Natural& a, const Natural& b) {
  if (a.is_zero() || b.is_zero()) return {};
  Natural product;
  product.limbs_.assign(a.limbs_.size() + b.limbs_.size(), 0);
  for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
    std::uint64_t carry = 0;
    const std::uint64_t ai = a.limbs_[i];
    for (std::size_t j = 0; j < b.limbs_.size(); ++j) {
      // (2^32 - 1)^2 + 2 (2^32 - 1) = 2^64 - 1: no overflow.
      const std::uint64_t t = ai * b.limbs_[j] + product.limbs_[i + j] + carry;
      product.limbs_[i + j] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    // Row i - 1 wrote no higher than slot i + size - 1, so this slot is still zero and plain
    // assignment is enough.
    product.limbs_[i + b.limbs_.size()] = static_cast<std::uint32_t>(carry);
  }
  product.trim();
  return product;
}

Natural Natural::power(std::uint64_t n) const {
  Natural result(1);
  Natural square = *this;
  while (n != 0) {
    if ((n & 1) != 0) result = result * square;
    n >>= 1;
    // Skips a squaring whose result would never be used.
    if (n != 0) square = square * square;
  }
  return result;
}

int compare(const Natural& a, const Natural& b) {
  if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
  for (std::size_t i = a.limbs_.size(); i-- > 0;) {
    if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
  }
  return 0;
}

int compare_scaled(const Natural& a, std::int64_t p, const Natural& b, std::int64_t q) {
  // A zero has no bit length, so zeros are ordered before the scales are looked at.
  if (a.is_zero() || b.is_zero()) return a.is_zero() ? (b.is_zero() ? 0 : -1) : 1;
  // The top bits first; when they have the same weight, the shorter one is aligned on the
  // longer one by a shift of at most its length.
  const std::int64_t top_a = a.bit_length() + p;
  const std::int64_t top_b = b.bit_length() + q;
  if (top_a != top_b) return top_a < top_b ? -1 : 1;
  // Example: bit lengths 5 and 3 with equal tops shift b by 2, giving both numbers the same 5
  // weighted bits.
  const std::int64_t shift = a.bit_length() - b.bit_length();
  if (shift >= 0) return compare(a, b.shifted_left(static_cast<std::uint64_t>(shift)));
  return compare(a.shifted_left(static_cast<std::uint64_t>(-shift)), b);
}

}  // namespace ostrevane::portable_maths::detail
