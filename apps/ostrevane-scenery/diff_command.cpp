#include "ostrevane-scenery/diff_command.h"

#include <cstdio>

#include "dat/try.h"
#include "diff/bake_diff.h"
#include "diff/json_report.h"
#include "diff/text_report.h"

namespace ostrevane::scenery_tool {

std::expected<DiffOutcome, tools::ToolError> run_diff(const DiffOptions& options) {
  diff::CompareOptions compare;
  compare.verify = options.verify;
  OSTREVANE_TRY(const diff::BakeDiff result, diff::diff_bakes(options.a, options.b, compare));
  const std::string report = options.json ? diff::render_json(result) : diff::render_text(result);
  if (std::fwrite(report.data(), 1, report.size(), stdout) != report.size() ||
      std::fflush(stdout) != 0) {
    return std::unexpected(tools::ToolError("write the report to standard output"));
  }
  return result.identical() ? DiffOutcome::kIdentical : DiffOutcome::kDifferent;
}

}  // namespace ostrevane::scenery_tool
