// pow's final path, for the arguments whose rounding the double-double evaluations cannot
// decide: exact decisions where the result can be a double, a midpoint between two doubles, or
// arbitrarily near one, and otherwise an evaluation in fixed point, at 256 bits and then twice as
// many as often as needed, each with its own error bound and rounding test. README.md has the
// argument that every result is then correctly rounded.
#pragma once

#include <cstdint>

#include "portable_maths/internal/double_double.h"

namespace ostrevane::portable_maths::detail {

// What the double-double evaluation knows of x^y, for finite x > 0, x != 1, finite y != 0 with
// |y log x| < 746.
struct PowContext {
  double x;
  double y;
  // The double just below the midpoint nearest to x^y, as the double-double evaluation sees it:
  // that midpoint is within 2^-86 x^y of x^y.
  double lower;
  // x = 2^log_e m with m in [0.709, 1.418), and log m to a relative 2^-100.
  int log_e;
  DD log_m;
  // An integer k with |y log x - k log 2| < 0.35.
  int k;
};

double pow_final_path(const PowContext& context) noexcept;

// Which step of pow decides a result.
enum class PowPath { kFast, kAccurate, kPowerOfTwo, kExactComparison, kEvaluation };

// The case of the final path that decides.
PowPath pow_final_path_case(const PowContext& context) noexcept;

// The fixed-point evaluation alone, for every argument but the exact midpoints (on which it would
// never end), starting at 32 fraction_limbs bits; *bits receives the precision that decided.
double pow_by_evaluation(const PowContext& context, int fraction_limbs, int* bits) noexcept;

}  // namespace ostrevane::portable_maths::detail
