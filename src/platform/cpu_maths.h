// Which of the CPU's maths features the C library's code paths use in this process, as the
// library itself reports them: known with the GNU C library on x86-64 (where the GLIBC_TUNABLES
// setting glibc.cpu.hwcaps=-AVX2,-FMA switches both off, as on an older CPU), unknown elsewhere.
#pragma once

#include <optional>

namespace ostrevane::platform {

struct CpuMaths {
  bool fma = false;
  bool avx2 = false;
};

// The features the C library uses here, or nothing where it cannot say.
std::optional<CpuMaths> active_cpu_maths();

}  // namespace ostrevane::platform
