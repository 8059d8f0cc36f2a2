// Where the determinism tool writes its runs, and writing them.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "error_chain/error_chain.h"
#include "scenery-bake-determinism/ring_run.h"

namespace ostrevane::determinism_tool {

// The variable that chooses the output directory.
inline constexpr const char* kOutputVariable = "OSTREVANE_DETERMINISM_OUT";

// The output directory: the variable's value when it is set (empty: the current directory),
// otherwise the directory fixed when the tool was built.
std::string output_directory(const std::optional<std::string>& variable,
                             const std::string& built_in);

// Creates run1 and run2 in `out` (with any missing parents) and writes every landblock file of
// run 1, then of run 2. Fails with the operating system's text, or with "write {path}".
[[nodiscard]] std::expected<void, error_chain::ErrorChain> write_runs(const std::string& out,
                                                                      const RunLines& run1,
                                                                      const RunLines& run2);

}  // namespace ostrevane::determinism_tool
