// Signed fixed-point numbers of any precision, for pow's last resort: the value is
// sign * magnitude * 2^(-32 f), the magnitude an integer in f + 2 limbs of 32 bits, least
// significant first, so f limbs of fraction and 64 bits of integer part. One unit in the last
// place (ulp) is 2^(-32 f). Integer arithmetic only, so every platform computes the same bits.
//
// Additions, subtractions and products by integers are exact; a product of two numbers, a
// division by an integer and a scaling by 2^p with p < 0 truncate the magnitude, an error below
// one ulp. The caller keeps every magnitude below 2^64.
#pragma once

#include <cstdint>
#include <vector>

namespace ostrevane::portable_maths::detail {

class Fixed {
 public:
  // Zero.
  explicit Fixed(int fraction_limbs);
  // The integer +-magnitude, exactly.
  static Fixed from_integer(std::uint64_t magnitude, bool negative, int fraction_limbs);
  // v 2^p for a finite double v, truncated to the precision (|v 2^p| < 2^64).
  static Fixed from_double(double v, int p, int fraction_limbs);

  int fraction_limbs() const { return fraction_limbs_; }
  bool negative() const { return negative_; }
  bool is_zero() const;
  // |value| < 2^-n, for 0 <= n < 32.
  bool magnitude_below_power(int n) const;
  // The magnitude, least significant limb first.
  const std::vector<std::uint32_t>& magnitude() const { return magnitude_; }

  friend Fixed operator+(const Fixed& a, const Fixed& b);
  friend Fixed operator-(const Fixed& a, const Fixed& b);
  Fixed operator-() const;
  friend Fixed operator*(const Fixed& a, const Fixed& b);
  Fixed times(std::uint64_t m) const;
  Fixed divided_by(std::uint32_t d) const;
  // The value times 2^p.
  Fixed scaled(std::int64_t p) const;

 private:
  void normalise_zero();

  int fraction_limbs_;
  bool negative_ = false;
  std::vector<std::uint32_t> magnitude_;
};

// magnitude 2^e0 rounded to the nearest double, ties to even: subnormal results at their own
// quantum, 2^1024 (1 - 2^-54) and beyond to infinity.
double round_to_double(const std::vector<std::uint32_t>& magnitude, std::int64_t e0);

}  // namespace ostrevane::portable_maths::detail
