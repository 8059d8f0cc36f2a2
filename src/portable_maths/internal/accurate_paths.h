// The accurate paths of the functions on their own, without the fast paths before them, so
// that the tests can check that both paths agree.
#pragma once

namespace ostrevane::portable_maths::detail {

// For 2^-12 <= |x| < inf.
float atanf_accurate(float x) noexcept;

// For finite non-zero x and y.
float atan2f_accurate(float y, float x) noexcept;

// For 2^-12 <= |x| < inf.
void sincosf_accurate(float x, float* sin_x, float* cos_x) noexcept;

// For finite x > 0 and finite y != 0 with |y| <= 2^64.
double pow_accurate(double x, double y) noexcept;

}  // namespace ostrevane::portable_maths::detail
