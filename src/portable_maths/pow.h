// Double-precision power that gives the same bits on every IEEE-754 platform.
#pragma once

namespace ostrevane::portable_maths {

// x^y correctly rounded (to nearest, ties to even), subnormal results included, with the
// special values of C's pow: pow(x, +-0) = 1 and pow(1, y) = 1 for every x and y (NaN too),
// pow(-1, +-inf) = 1, a negative x with a finite non-integer y gives NaN, a negative x with an
// odd integer y keeps its sign, pow(+-0, y) for a negative odd integer y is +-inf, overflow
// gives inf and underflow 0. Every NaN result is the canonical quiet NaN 0x7FF8000000000000.
double pow(double x, double y) noexcept;

}  // namespace ostrevane::portable_maths
