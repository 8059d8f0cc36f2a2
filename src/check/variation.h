// The conditions a determinism check changes for a further run, to be compared with a plain
// first run: the order of the landblocks, the number of jobs, warm caches, the process locale,
// and the C library's CPU-specific maths code paths.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace ostrevane::check {

enum class Variation {
  kOrder,     // landblocks in reverse order
  kJobs,      // another number of jobs
  kCaches,    // the first run's caches, kept warm
  kLocale,    // a process locale whose decimal separator is a comma
  kCpuMaths,  // a child process with the C library's FMA and AVX2 code paths off
  kMaths,     // the other maths (system or portable): a measurement, not part of "all"
};

// "order", "jobs", "caches", "locale", "cpu-maths" or "maths".
std::string_view variation_name(Variation variation);

// A comma-separated list of names, "all" standing for every variation but maths, in the order
// given, each once.
[[nodiscard]] std::expected<std::vector<Variation>, std::string> parse_variations(
    std::string_view list);

}  // namespace ostrevane::check
