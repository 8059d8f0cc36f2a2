// splitmix64: a small, fast generator whose sequence is fixed by its seed. The demo world and the
// constructed hard arguments of pow are made from it, so its sequence must never change.
#pragma once

#include <cstdint>

namespace ostrevane::seeded_random {

class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

 private:
  std::uint64_t state_;
};

}  // namespace ostrevane::seeded_random
