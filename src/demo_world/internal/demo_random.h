// The generator behind the demo world: a small, fast sequence fixed by its seed.
#pragma once

#include <cmath>
#include <cstdint>

#include "geometry/quaternion.h"
#include "portable_maths/sincosf.h"
#include "seeded_random/splitmix64.h"

namespace ostrevane::demo_world {

// The demo world's draws, all from one splitmix64 sequence.
class Random : public seeded_random::SplitMix64 {
 public:
  using SplitMix64::SplitMix64;

  // Uniform in [lo, hi].
  std::uint32_t range(std::uint32_t lo, std::uint32_t hi) {
    return lo + static_cast<std::uint32_t>(next() % (std::uint64_t{hi} - lo + 1));
  }
  // Uniform in [lo, hi), rounded to 1/256 so the stored values are short decimals.
  float real(float lo, float hi) {
    const double unit = static_cast<double>(next() >> 11) / 9007199254740992.0;
    return std::round(static_cast<float>(lo + (hi - lo) * unit) * 256.0f) / 256.0f;
  }
  bool chance(double p) { return static_cast<double>(next() >> 11) / 9007199254740992.0 < p; }
};

// A turn about the vertical axis. The portable sine and cosine: the demo world is the same
// whatever platform makes it.
inline geometry::Quaternion heading_quaternion(float heading) {
  return {portable_maths::cosf(heading / 2), 0.0f, 0.0f, portable_maths::sinf(heading / 2)};
}

}  // namespace ostrevane::demo_world
