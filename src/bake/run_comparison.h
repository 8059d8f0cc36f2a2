// The comparison of the determinism tool's two runs, held in memory, and its report.
#pragma once

#include <expected>
#include <string>

#include "bake/ring_bake.h"
#include "tools/tool_error.h"

namespace ostrevane::bake {

// Compares the runs landblock by landblock, appending the total line and either the PASS line
// or the drift details to `report`; drift ends in the FAIL error.
std::expected<void, tools::ToolError> compare_runs(const RingLines& run1, const RingLines& run2,
                                                   std::string& report);

}  // namespace ostrevane::bake
