// The C library's CPU maths features as the check shows them (the platform layer asks the library,
// platform/cpu_maths.h), and the environment setting that switches them off for a child process.
#pragma once

#include <optional>
#include <string>

#include "platform/cpu_maths.h"

namespace ostrevane::check {

using platform::active_cpu_maths;
using platform::CpuMaths;

// "fma=1 avx2=0", or "unknown".
std::string describe(const std::optional<CpuMaths>& features);

// The environment setting that switches the features off for a child process.
inline constexpr const char* kTunablesVariable = "GLIBC_TUNABLES";
inline constexpr const char* kTunablesWithoutFma = "glibc.cpu.hwcaps=-AVX2,-FMA";

}  // namespace ostrevane::check
