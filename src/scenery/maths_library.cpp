/*
 * Builds two fixed MathsLibrary tables, one forwarding to the platform's C library and one to the
 * portable_maths functions, and hands them out by MathsChoice or directly. Both are constant
 * objects with static storage, so returned references stay valid for the program's life.
 */
#include "scenery/maths_library.h"

// clang-format off: the floating-point settings hold from here on, so they come first.
#include "portable_maths/strict_floating_point.h"
// clang-format on

#include <cmath>

#include "portable_maths/atan2f.h"
#include "portable_maths/atanf.h"
#include "portable_maths/pow.h"
#include "portable_maths/sincosf.h"

namespace ostrevane::scenery {

namespace {

// These wrappers give each library function one address of the exact pointer type the table
// stores; std::pow is overloaded.
float system_atan2f(float y, float x) { return ::atan2f(y, x); }
void system_sincosf(float x, float* sin_x, float* cos_x) { ::sincosf(x, sin_x, cos_x); }
float system_atanf(float x) { return ::atanf(x); }
double system_pow(double x, double y) { return std::pow(x, y); }

constexpr MathsLibrary kSystem{MathsChoice::kSystem, system_atan2f, system_sincosf, system_atanf,
                               system_pow};
constexpr MathsLibrary kPortable{MathsChoice::kPortable, portable_maths::atan2f,
                                 portable_maths::sincosf, portable_maths::atanf,
                                 portable_maths::pow};

}  // namespace

std::string_view maths_name(MathsChoice choice) noexcept {
  return choice == MathsChoice::kPortable ? "portable" : "system";
}

// Any choice but kPortable yields the system table, as maths_name yields "system".
const MathsLibrary& maths_library(MathsChoice choice) noexcept {
  return choice == MathsChoice::kPortable ? kPortable : kSystem;
}

const MathsLibrary& system_maths() noexcept { return kSystem; }
const MathsLibrary& portable_maths() noexcept { return kPortable; }

}  // namespace ostrevane::scenery
