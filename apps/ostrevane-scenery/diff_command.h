// ostrevane-scenery diff: compares two bake directories landblock by landblock and prints the
// report, as text or as JSON, on standard output.
#pragma once

#include <expected>
#include <string>

#include "error_chain/error_chain.h"

namespace ostrevane::scenery_tool {

struct DiffOptions {
  std::string a;
  std::string b;
  bool json = false;    // one JSON document instead of the text report
  bool verify = false;  // read and hash every file a manifest lists
};

enum class DiffOutcome { kIdentical, kDifferent };

// Fails when a directory cannot be read (naming its path) or standard output cannot be written.
[[nodiscard]] std::expected<DiffOutcome, error_chain::ErrorChain> run_diff(
    const DiffOptions& options);

}  // namespace ostrevane::scenery_tool
