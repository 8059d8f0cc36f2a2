// Single-precision two-argument arctangent that gives the same bits on every IEEE-754 platform.
#pragma once

namespace ostrevane::portable_maths {

// The angle of the point (x, y) in [-pi, pi], correctly rounded (to nearest, ties to even),
// with the signed zeros and infinities of C's atan2: atan2f(+-0, +0) = +-0,
// atan2f(+-0, -0) = +-pi, atan2f(+-inf, +inf) = +-pi/4, atan2f(+-inf, -inf) = +-3pi/4, ...
// A NaN argument gives the canonical quiet NaN 0x7FC00000.
float atan2f(float y, float x) noexcept;

}  // namespace ostrevane::portable_maths
