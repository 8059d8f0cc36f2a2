// Which of the CPU's maths features the C library's code paths use in this process: on glibc for
// x86-64, what the library itself reports active (the GLIBC_TUNABLES setting
// glibc.cpu.hwcaps=-AVX2,-FMA switches both off, as on an older CPU). Elsewhere nothing is known.
#pragma once

#include <optional>
#include <string>

namespace ostrevane::check {

struct CpuMaths {
  bool fma = false;
  bool avx2 = false;
};

// The features the C library uses here, or nothing where it cannot say.
std::optional<CpuMaths> active_cpu_maths();

// "fma=1 avx2=0", or "unknown".
std::string describe(const std::optional<CpuMaths>& features);

// The environment setting that switches the features off for a child process.
inline constexpr const char* kTunablesVariable = "GLIBC_TUNABLES";
inline constexpr const char* kTunablesWithoutFma = "glibc.cpu.hwcaps=-AVX2,-FMA";

}  // namespace ostrevane::check
