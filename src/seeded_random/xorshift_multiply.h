// A xorshift generator with a multiplied output, fixed by its seed: the random arguments of the
// portable maths' tests and campaign. Their samples depend on its exact sequence.
#pragma once

#include <cstdint>

namespace ostrevane::seeded_random {

class XorshiftMultiply {
 public:
  explicit XorshiftMultiply(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}

  std::uint64_t next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1Dull;
  }
  std::uint32_t u32() { return static_cast<std::uint32_t>(next() >> 32); }
  double unit() { return static_cast<double>(next() >> 11) * 0x1p-53; }  // [0, 1)

 private:
  std::uint64_t state_;
};

}  // namespace ostrevane::seeded_random
