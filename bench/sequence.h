// A fixed pseudo-random sequence, so that every run of a benchmark measures the same inputs.
#pragma once

#include <cstdint>

namespace ostrevane::bench {

class Sequence {
 public:
  std::uint32_t next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }
  float uniform(float low, float high) {
    return low + (high - low) * static_cast<float>(next()) / static_cast<float>(1u << 24);
  }

 private:
  std::uint32_t state_ = 12345;
};

}  // namespace ostrevane::bench
