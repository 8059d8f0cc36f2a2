// The bits of results, the canonical NaNs and a fixed-seed generator of arguments: what the
// portable maths tests share besides MPFR's references (mpfr_reference.h).
#pragma once

#include <bit>
#include <cstdint>

#include "seeded_random/xorshift_multiply.h"

namespace ostrevane::portable_maths::test {

inline std::uint32_t bits_of(float f) { return std::bit_cast<std::uint32_t>(f); }
inline std::uint64_t bits_of(double d) { return std::bit_cast<std::uint64_t>(d); }
inline float from_bits(std::uint32_t b) { return std::bit_cast<float>(b); }

inline constexpr std::uint32_t kCanonicalNanFloat = 0x7FC00000u;
inline constexpr std::uint64_t kCanonicalNanDouble = 0x7FF8000000000000ull;

// The bits a portable function must return for the reference value: the canonical NaN for a
// NaN, the reference's own bits otherwise (so signed zeros count).
inline std::uint32_t expected_bits(float reference) {
  return reference != reference ? kCanonicalNanFloat : bits_of(reference);
}
inline std::uint64_t expected_bits(double reference) {
  return reference != reference ? kCanonicalNanDouble : bits_of(reference);
}

// A fixed-seed generator for the random samples.
class Random : public seeded_random::XorshiftMultiply {
 public:
  using XorshiftMultiply::XorshiftMultiply;
  float uniform(float low, float high) {
    return low + (high - low) * static_cast<float>(u32() >> 8) * 0x1p-24f;
  }
};

}  // namespace ostrevane::portable_maths::test
