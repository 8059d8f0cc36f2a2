// The bits of results, the canonical NaNs and a fixed-seed generator of arguments: what the
// portable maths tests share besides MPFR's references (mpfr_reference.h).
#pragma once

#include <bit>
#include <cstdint>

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
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  std::uint64_t next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1Dull;
  }
  std::uint32_t u32() { return static_cast<std::uint32_t>(next() >> 32); }
  double unit() { return static_cast<double>(next() >> 11) * 0x1p-53; }  // [0, 1)
  float uniform(float low, float high) {
    return low + (high - low) * static_cast<float>(u32() >> 8) * 0x1p-24f;
  }

 private:
  std::uint64_t state_;
};

}  // namespace ostrevane::portable_maths::test
