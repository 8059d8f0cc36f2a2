/*
 * Names the check's variations and parses a comma-separated list of them into a list without
 * duplicates, in the order of first mention. "all" expands to every variation except maths, which
 * must be named.
 */
#include "check/variation.h"

#include <algorithm>
#include <array>

namespace ostrevane::check {

namespace {

// What "all" stands for: the conditions under which a bake must not change. The maths are
// expected to change it, so they are asked for by name only.
constexpr std::array kAll = {Variation::kOrder, Variation::kJobs, Variation::kCaches,
                             Variation::kLocale, Variation::kCpuMaths};
// Lookup table for parse_variations, including maths, which kAll leaves out.
constexpr std::array kNamed = {Variation::kOrder,  Variation::kJobs,     Variation::kCaches,
                               Variation::kLocale, Variation::kCpuMaths, Variation::kMaths};

}  // namespace

std::string_view variation_name(Variation variation) {
  switch (variation) {
    case Variation::kOrder: return "order";
    case Variation::kJobs: return "jobs";
    case Variation::kCaches: return "caches";
    case Variation::kLocale: return "locale";
    case Variation::kCpuMaths: return "cpu-maths";
    case Variation::kMaths: return "maths";
  }
  // Reached only for a value outside the enumerators, e.g. one cast from an integer.
  return "?";
}

std::expected<std::vector<Variation>, std::string> parse_variations(std::string_view list) {
  std::vector<Variation> variations;
  const auto add = [&variations](Variation variation) {
    // Keeps the first occurrence only: "order,all" yields order, jobs, caches, locale, cpu-maths.
    if (std::find(variations.begin(), variations.end(), variation) == variations.end()) {
      variations.push_back(variation);
    }
  };
  while (true) {
    const std::size_t comma = list.find(',');
    // Without a comma the whole rest is the name; an empty list or a trailing comma gives an empty
    // name, which is rejected as unknown.
    const std::string_view name = list.substr(0, comma);
    if (name == "all") {
      for (const Variation variation : kAll) add(variation);
    } else {
      const auto* found = std::find_if(kNamed.begin(), kNamed.end(),
                                       [name](Variation v) { return variation_name(v) == name; });
      if (found == kNamed.end()) {
        std::string message = "unknown variation '";
        message.append(name).append(
            "' (order, jobs, caches, locale, cpu-maths, maths, or all for all but maths)");
        return std::unexpected(std::move(message));
      }
      add(*found);
    }
    if (comma == std::string_view::npos) return variations;
    list.remove_prefix(comma + 1);
  }
}

}  // namespace ostrevane::check
