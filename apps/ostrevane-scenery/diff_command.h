// ostrevane-scenery diff: compares two bake directories landblock by landblock and prints the
// report, as text or as JSON, on standard output.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>

#include "area/area.h"
#include "error_chain/error_chain.h"

namespace ostrevane::scenery_tool {

struct DiffOptions {
  std::string a;
  std::string b;
  bool json = false;             // one JSON document instead of the text report
  bool trust_manifests = false;  // landblocks whose manifest rows agree are not read
  bool stat = false;             // counts per landblock and member instead of lines
  bool name_only = false;        // the ids of the landblocks that differ, nothing else
  bool quiet = false;            // no report: the exit status alone
  std::size_t max_lines = 20;    // differing lines shown, over all landblocks
  std::optional<area::Rectangle> area;
};

enum class DiffOutcome { kIdentical, kDifferent };

// Fails when a directory cannot be read (naming its path) or standard output cannot be written.
[[nodiscard]] std::expected<DiffOutcome, error_chain::ErrorChain> run_diff(
    const DiffOptions& options);

}  // namespace ostrevane::scenery_tool
