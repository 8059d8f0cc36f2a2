// ostrevane-scenery check: the determinism check over any area, with further runs under varied
// conditions compared with the first.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "check/variation.h"
#include "error_chain/error_chain.h"
#include "ostrevane-scenery/bake_command.h"

namespace ostrevane::scenery_tool {

struct CheckOptions {
  ArchiveOptions archives;
  AreaOptions area;
  std::vector<check::Variation> variations;
  std::size_t jobs = 1;
  std::optional<std::string> out_dir;  // none: the runs go to a temporary directory
  scenery::MathsChoice maths = scenery::MathsChoice::kSystem;
  bool strict = false;  // a maths variation that changes placements fails too
  bool quiet = false;
  bool json = false;  // the report as one JSON document
};

// Exit status 0 when no variation drifted, 1 when one did (the maths variation only with
// `strict`: two maths are expected to differ); the report goes to standard output, as text or
// (json) one JSON document with the same content. Runs in a temporary directory, removed when
// the check ends, are named by their run alone.
[[nodiscard]] std::expected<int, error_chain::ErrorChain> run_check(const CheckOptions& options,
                                                                    const Context& context);

// Prints which CPU maths features the C library uses in this process ("fma=1 avx2=1"): how a
// check sees that a child process really runs without them.
[[nodiscard]] std::expected<void, error_chain::ErrorChain> run_cpu_features();

}  // namespace ostrevane::scenery_tool
