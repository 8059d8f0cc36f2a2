#include "ostrevane-scenery/diff_command.h"

#include "command_line/standard_streams.h"
#include "dat/try.h"
#include "diff/bake_diff.h"
#include "diff/json_report.h"
#include "diff/text_report.h"

namespace ostrevane::scenery_tool {

std::expected<DiffOutcome, error_chain::ErrorChain> run_diff(const DiffOptions& options) {
  diff::CompareOptions compare;
  compare.verify = options.verify;
  OSTREVANE_TRY(const diff::BakeDiff result, diff::diff_bakes(options.a, options.b, compare));
  const std::string report = options.json ? diff::render_json(result) : diff::render_text(result);
  OSTREVANE_TRY_VOID(command_line::write_standard_output(report));
  OSTREVANE_TRY_VOID(command_line::flush_standard_output());
  return result.identical() ? DiffOutcome::kIdentical : DiffOutcome::kDifferent;
}

}  // namespace ostrevane::scenery_tool
