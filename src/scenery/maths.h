// The maths functions whose results enter the placements: the arc tangents of the headings and
// slopes, the sine and cosine of the turns, and the power of the scale draw. The platform's C
// library computes them by default, as the bake is defined; its results differ between
// platforms in the last bits. The project's portable functions give the same bits everywhere.
#pragma once

#include <optional>
#include <string_view>

namespace ostrevane::scenery {

struct Maths {
  std::string_view name;  // "system" or "portable"
  float (*atan2f)(float y, float x);
  void (*sincosf)(float x, float* sin_x, float* cos_x);
  float (*atanf)(float x);
  double (*pow)(double x, double y);
};

// The platform's C library: atan2f, sincosf, atanf and pow as it provides them.
const Maths& system_maths() noexcept;

// The project's own, built from IEEE basic operations only, correctly rounded where proven and
// the same bits on every conforming platform.
const Maths& portable_maths() noexcept;

// The maths named "system" or "portable", or nothing.
std::optional<const Maths*> maths_named(std::string_view name) noexcept;

}  // namespace ostrevane::scenery
