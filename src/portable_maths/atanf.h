// Single-precision arctangent that gives the same bits on every IEEE-754 platform.
#pragma once

namespace ostrevane::portable_maths {

// atan(x) correctly rounded (to nearest, ties to even): atanf(+-0) = +-0, atanf(+-inf) is
// +-pi/2 rounded, a NaN gives the canonical quiet NaN 0x7FC00000.
float atanf(float x) noexcept;

}  // namespace ostrevane::portable_maths
