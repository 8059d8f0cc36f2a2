// The comparison of the determinism tool's two runs, held in memory, and its report: the total
// line, then "PASS — all 169 LBs byte-identical across 2 runs" or the drifted landblocks.
#pragma once

#include <expected>
#include <string>

#include "error_chain/error_chain.h"
#include "scenery-bake-determinism/ring_run.h"

namespace ostrevane::determinism_tool {

// Compares the runs landblock by landblock, appending the total line and either the PASS line
// or the drift details to `report`; drift ends in the FAIL error.
[[nodiscard]] std::expected<void, error_chain::ErrorChain> compare_runs(const RunLines& run1,
                                                                        const RunLines& run2,
                                                                        std::string& report);

}  // namespace ostrevane::determinism_tool
