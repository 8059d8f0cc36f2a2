/*
 * Formats the detected FMA and AVX2 flags as one line, or "unknown" when nothing was detected.
 */
#include "check/cpu_features.h"

namespace ostrevane::check {

std::string describe(const std::optional<CpuMaths>& features) {
  if (!features) return "unknown";
  return std::string("fma=") + (features->fma ? "1" : "0") +
         " avx2=" + (features->avx2 ? "1" : "0");
}

}  // namespace ostrevane::check
