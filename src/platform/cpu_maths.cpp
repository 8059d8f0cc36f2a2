#include "platform/cpu_maths.h"

#include <cstdio>  // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__) && defined(__x86_64__)
// A C header: clang's C++ does not know C's _Bool, which it declares with.
#if defined(__clang__)
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif
#define OSTREVANE_GLIBC_X86_64 1
#endif

namespace ostrevane::platform {

std::optional<CpuMaths> active_cpu_maths() {
#ifdef OSTREVANE_GLIBC_X86_64
  return CpuMaths{CPU_FEATURE_ACTIVE(FMA) != 0, CPU_FEATURE_ACTIVE(AVX2) != 0};
#else
  return std::nullopt;
#endif
}

}  // namespace ostrevane::platform
