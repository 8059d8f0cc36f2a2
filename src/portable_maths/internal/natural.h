// Unsigned integers of any size, for the exact decisions of pow's last resort: products, powers,
// shifts and comparisons, all exact. Limbs of 32 bits, least significant first, so that every
// product fits a 64-bit integer on every platform.
#pragma once

#include <cstdint>
#include <vector>

namespace ostrevane::portable_maths::detail {

class Natural {
 public:
  Natural() = default;
  explicit Natural(std::uint64_t value);

  bool is_zero() const { return limbs_.empty(); }
  // The number of bits up to the highest one; 0 for zero.
  std::int64_t bit_length() const;

  Natural shifted_left(std::uint64_t bits) const;
  Natural power(std::uint64_t n) const;

  friend Natural operator*(const Natural& a, const Natural& b);
  // -1, 0 or 1 as a < b, a == b, a > b.
  friend int compare(const Natural& a, const Natural& b);

 private:
  void trim();

  std::vector<std::uint32_t> limbs_;  // no zero limb at the top
};

// -1, 0 or 1 as a 2^p is below, equal to or above b 2^q.
int compare_scaled(const Natural& a, std::int64_t p, const Natural& b, std::int64_t q);

}  // namespace ostrevane::portable_maths::detail
