// ostrevane-scenery check: the determinism check over any area, with further runs under varied
// conditions compared with the first.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "check/variation.h"
#include "ostrevane-scenery/bake_command.h"
#include "tools/tool_error.h"

namespace ostrevane::scenery_tool {

struct CheckOptions {
  ArchiveOptions archives;
  AreaOptions area;
  std::vector<check::Variation> variations;
  std::size_t jobs = 1;
  std::optional<std::string> out_dir;  // none: the runs go to a temporary directory
  std::string maths = "system";        // or "portable"
  bool strict = false;                 // a maths variation that changes placements fails too
  bool quiet = false;
};

// Exit status 0 when no variation drifted, 1 when one did (the maths variation only with
// `strict`: two maths are expected to differ); the report goes to standard output.
std::expected<int, tools::ToolError> run_check(const CheckOptions& options, const Context& context);

// Prints which CPU maths features the C library uses in this process ("fma=1 avx2=1"): how a
// check sees that a child process really runs without them.
int run_cpu_features();

}  // namespace ostrevane::scenery_tool
