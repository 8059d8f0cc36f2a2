/*
 * Compares two bake directories with the diff options copied into CompareOptions, then picks the
 * outcome from identical(). With --quiet it returns the outcome without rendering anything.
 * Otherwise it renders JSON or text and writes it to standard output.
 */
#include "ostrevane-scenery/diff_command.h"

#include "command_line/standard_streams.h"
#include "dat/try.h"
#include "diff/bake_diff.h"
#include "diff/json_report.h"
#include "diff/text_report.h"

namespace ostrevane::scenery_tool {

std::expected<DiffOutcome, error_chain::ErrorChain> run_diff(const DiffOptions& options) {
  diff::CompareOptions compare;
  compare.trust_manifests = options.trust_manifests;
  compare.area = options.area;
  compare.max_lines = options.max_lines;
  OSTREVANE_TRY(const diff::BakeDiff result, diff::diff_bakes(options.a, options.b, compare));
  const DiffOutcome outcome =
      result.identical() ? DiffOutcome::kIdentical : DiffOutcome::kDifferent;
  if (options.quiet) return outcome;
  diff::TextOptions text;
  // --name-only is applied after --stat, so it wins when both are given. With --json, neither flag
  // affects the output.
  if (options.stat) text.shape = diff::TextShape::kStat;
  if (options.name_only) text.shape = diff::TextShape::kNameOnly;
  const std::string report =
      options.json ? diff::render_json(result) : diff::render_text(result, text);
  OSTREVANE_TRY_VOID(command_line::write_standard_output(report));
  OSTREVANE_TRY_VOID(command_line::flush_standard_output());
  return outcome;
}

}  // namespace ostrevane::scenery_tool
