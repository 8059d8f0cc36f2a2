/*
 * Defines two fixed Maths tables, one forwarding to the platform's C library and one to the
 * portable_maths functions, and looks them up by name. Both are constant objects with static
 * storage, so returned references and pointers stay valid for the program's life.
 */
#include "scenery/maths.h"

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

// These wrappers give each library function one address of the exact pointer type a Maths field
// holds.
float system_atan2f(float y, float x) { return ::atan2f(y, x); }
void system_sincosf(float x, float* sin_x, float* cos_x) { ::sincosf(x, sin_x, cos_x); }
float system_atanf(float x) { return ::atanf(x); }
double system_pow(double x, double y) { return std::pow(x, y); }

constexpr Maths kSystem{"system", system_atan2f, system_sincosf, system_atanf, system_pow};
constexpr Maths kPortable{"portable", portable_maths::atan2f, portable_maths::sincosf,
                          portable_maths::atanf, portable_maths::pow};

}  // namespace

const Maths& system_maths() noexcept { return kSystem; }
const Maths& portable_maths() noexcept { return kPortable; }

// Matches each table's own name exactly, so only "system" and "portable" are found.
std::optional<const Maths*> maths_named(std::string_view name) noexcept {
  if (name == kSystem.name) return &kSystem;
  if (name == kPortable.name) return &kPortable;
  return std::nullopt;
}

}  // namespace ostrevane::scenery
