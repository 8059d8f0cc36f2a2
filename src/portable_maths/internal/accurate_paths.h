// The accurate paths of the functions on their own, without the fast paths before them, so
// that the tests can check that both paths agree.
#pragma once

#include "portable_maths/internal/pow_final_path.h"

namespace ostrevane::portable_maths::detail {

// For 2^-12 <= |x| < inf.
float atanf_accurate(float x) noexcept;

// For finite non-zero x and y.
float atan2f_accurate(float y, float x) noexcept;

// For 2^-12 <= |x| < inf.
void sincosf_accurate(float x, float* sin_x, float* cos_x) noexcept;

// For finite x > 0 and finite y != 0 with |y| <= 2^64.
double pow_accurate(double x, double y) noexcept;

// pow's fixed-point evaluation alone, without the exact decisions, starting at 32 fraction_limbs
// bits, for finite x > 0, x != 1, finite y != 0 with |y log x| < 745 and x^y not a midpoint
// between two doubles (the evaluation would never end); *bits receives the precision that
// decided.
double pow_evaluated(double x, double y, int fraction_limbs, int* bits) noexcept;

// The step of pow that decides x^y, for finite x > 0, x != 1, finite y != 0 with |y| <= 2^64.
PowPath pow_path(double x, double y) noexcept;

}  // namespace ostrevane::portable_maths::detail
