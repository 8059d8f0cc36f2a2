// Single-precision sine and cosine that give the same bits on every IEEE-754 platform.
#pragma once

namespace ostrevane::portable_maths {

// sin(x) and cos(x), each correctly rounded (to nearest, ties to even), for every float x
// however large (the reduction modulo pi/32 is exact). sin(+-0) = +-0, cos(+-0) = 1; an
// infinite or NaN x gives the canonical quiet NaN 0x7FC00000 for both.
void sincosf(float x, float* sin_x, float* cos_x) noexcept;

// One of the two.
float sinf(float x) noexcept;
float cosf(float x) noexcept;

}  // namespace ostrevane::portable_maths
