// The library of maths functions a bake calls where their results enter the placements: the arc
// tangents of the headings and slopes, the sine and cosine of the turns, and the power of the
// scale draw. Two libraries, chosen at run time: the platform's C library, as the bake is
// defined and the default (its results differ between platforms in the last bits), and the
// project's portable functions (src/portable_maths), the same bits everywhere.
#pragma once

#include <string_view>

namespace ostrevane::scenery {

enum class MathsChoice {
  kSystem,    // the platform's C library
  kPortable,  // the project's own, from IEEE basic operations only
};

// "system" or "portable": how the command line, the manifest and the reports name the choice.
std::string_view maths_name(MathsChoice choice) noexcept;

struct MathsLibrary {
  MathsChoice choice;
  float (*atan2f)(float y, float x);
  void (*sincosf)(float x, float* sin_x, float* cos_x);
  float (*atanf)(float x);
  double (*pow)(double x, double y);
};

// The library of `choice`.
const MathsLibrary& maths_library(MathsChoice choice) noexcept;

// The platform's C library: atan2f, sincosf, atanf and pow as it provides them.
const MathsLibrary& system_maths() noexcept;

// The project's own, built from IEEE basic operations only, correctly rounded where proven and
// the same bits on every conforming platform.
const MathsLibrary& portable_maths() noexcept;

}  // namespace ostrevane::scenery
