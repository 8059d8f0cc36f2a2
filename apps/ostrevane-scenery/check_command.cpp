/*
 * Runs the determinism check and writes its report. run_check opens the world, lists the area's
 * landblocks and picks an output directory, either --out or a temporary one that lives only as
 * long as the call. It then hands a CheckRequest to check::run_check, which bakes run 1 and one
 * run per variation. Each outcome is rendered both as a text line and as a JSON object from the
 * same values. The text report, or the JSON document with --json, goes to standard output, and the
 * exit status is 0 or 1 depending on whether any variation counts as drifted.
 */
#include "ostrevane-scenery/check_command.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string_view>

#include "check/cpu_features.h"
#include "check/determinism_check.h"
#include "command_line/standard_streams.h"
#include "dat/strings.h"
#include "dat/text_decode.h"
#include "dat/try.h"
#include "diff/bake_diff.h"
#include "diff/text_report.h"
#include "ostrevane-scenery/command_support.h"
#include "ostrevane-scenery/progress_line.h"
#include "platform/child_process.h"
#include "platform/temporary_directory.h"
#include "scenery/maths_library.h"

namespace ostrevane::scenery_tool {

namespace {

// The arguments of a bake of the same archives and area, for a child process.
std::vector<std::string> child_bake_args(const bake::OpenWorld& world, const AreaOptions& area) {
  // The child bakes the paths the world was actually opened from, so it does not resolve the
  // archives again through the environment or the built-in locations. With neither --all nor a
  // rectangle, no area flag is added and the child bakes the same ring as this process.
  std::vector<std::string> args = {"bake", "--portal", world.portal_path, "--cell",
                                   world.cell_path};
  // --all and a rectangle come from options that exclude each other, so at most one of these two
  // branches adds arguments.
  if (area.all) args.push_back("--all");
  if (area.rectangle) {
    args.push_back("--area");
    // A rectangle from 0xA3AE to 0xAFBA becomes "0xA3AE:0xAFBA", four upper-case digits on each
    // side.
    args.push_back("0x" + dat::hex_upper(area.rectangle->first, 4) + ":0x" +
                   dat::hex_upper(area.rectangle->last, 4));
  }
  return args;
}

// The drifted landblocks of a run in the form of diff, each line indented under the variation;
// with `text_only`, those that drifted only under six decimals are counted, not shown.
std::string drift_report(const check::CheckResult& result, const check::VariationOutcome& outcome,
                         bool text_only = false) {
  std::string text;
  // Run 1's directory is compared with this variation's directory using default compare options.
  // If that comparison itself fails, the report falls back to a bare list of the drifted ids taken
  // from the outcome.
  if (auto compared = diff::diff_bakes(result.run1_dir, outcome.run_dir, {})) {
    if (text_only) {
      // kBits drifts are dropped, so the rendered text shows only landblocks whose difference is
      // still visible at six decimals. The maths variation uses this mode because its differences
      // are expected.
      std::erase_if(compared->drifted, [](const diff::LandblockDifference& d) {
        return d.drift == diff::Drift::kBits;
      });
    }
    text = diff::render_text(*compared);
  } else {
    for (const std::uint16_t id : outcome.drifted) text += "LB 0x" + dat::hex_upper(id, 4) + "\n";
  }
  std::string indented;
  std::size_t start = 0;
  // Each line gets four spaces of indent and ends with a newline. For example "a\nb\n" becomes "
  // a\n    b\n". A trailing newline ends the loop once start reaches the size, so no empty
  // indented line is added.
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    // When no newline remains, end is npos, so the count runs past the end and append takes the
    // rest of the text.
    indented.append("    ").append(text, start, end - start).append("\n");
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return indented;
}

// "1 landblock", "2 landblocks".
std::string counted(std::uint64_t count, std::string_view noun) {
  std::string text = std::to_string(count);
  text.append(" ").append(noun);
  // Only exactly one is singular: 0 gives "0 landblocks" and 1 gives "1 landblock".
  if (count != 1) text += 's';
  return text;
}

// `text` with every occurrence of `prefix` removed.
std::string without_prefix(std::string text, const std::string& prefix) {
  // The search resumes at the same offset after each erase, because the characters that followed
  // the removed prefix have moved into that position.
  for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at)) {
    text.erase(at, prefix.size());
  }
  return text;
}

// The JSON spelling uses lower case, while status_text spells the same statuses for the text
// report. A value outside the enum gives "?".
const char* json_status(check::Status status) {
  switch (status) {
    case check::Status::kPass: return "pass";
    case check::Status::kDrift: return "drift";
    case check::Status::kNotAvailable: return "not available";
  }
  return "?";
}

// The text report's spelling: PASS and DRIFT in capitals.
const char* status_text(check::Status status) {
  switch (status) {
    case check::Status::kPass: return "PASS";
    case check::Status::kDrift: return "DRIFT";
    case check::Status::kNotAvailable: return "not available";
  }
  return "?";
}

}  // namespace

std::expected<int, error_chain::ErrorChain> run_check(const CheckOptions& options,
                                                      const Context& context) {
  // The world is opened first, and this prints the archive paths. The area ids are checked against
  // the cell archive before any directory is created.
  OSTREVANE_TRY(const bake::OpenWorld world, open_world(options.archives, context));
  OSTREVANE_TRY(std::vector<std::uint16_t> ids, area_ids(options.area, world));
  // Without --out, the runs go to a private directory removed when the check ends.
  std::optional<platform::TemporaryDirectory> scratch;
  std::string out_dir;
  if (options.out_dir) {
    out_dir = *options.out_dir;
    OSTREVANE_TRY_VOID(create_out_dir(out_dir));
  } else {
    // scratch owns the temporary directory, so the directory goes away when scratch is destroyed
    // at the end of this function, after the report has been written.
    auto made = platform::TemporaryDirectory::create("ostrevane-check-");
    if (!made) {
      return std::unexpected(
          error_chain::ErrorChain::from(made.error()).context("create a temporary directory"));
    }
    scratch.emplace(std::move(*made));
    out_dir = scratch->utf8();
  }

  check::CheckRequest request;
  request.ids = std::move(ids);
  request.jobs = options.jobs;
  request.maths = options.maths;
  request.variations = options.variations;
  request.out_dir = out_dir;
  // child.program is set only where processes can be started. Otherwise it is left at its default,
  // while bake_args are filled either way.
  if (platform::can_start_processes()) {
    auto program = platform::own_executable();
    if (!program) {
      return std::unexpected(
          error_chain::ErrorChain::from(program.error()).context("find the running program"));
    }
    request.child.program = std::move(*program);
  }
  request.child.bake_args = child_bake_args(world, options.area);
  const bool show_progress = context.progress_terminal && !options.quiet;
  if (show_progress) {
    request.on_progress = [](std::string_view run, const parallel_bake::Progress& progress) {
      print(std::string(kClearLine) + std::string(run) + ":" + progress_line(progress));
    };
  }
  auto result = check::run_check(world, request);
  if (show_progress) print(kClearLine);
  // The progress line is cleared before any failure is returned, so an error message never shares
  // its line with progress.
  if (!result) return std::unexpected(std::move(result).error());

  // Each variation's line of text and its object of JSON, from the same values.
  std::string report = "ostrevane-scenery: check of " + counted(request.ids.size(), "landblock") +
                       ", " + counted(result->placements, "placement") + " in run 1\n";
  nlohmann::ordered_json variations = nlohmann::ordered_json::array();
  // passed, drifted and unavailable feed both the summary line and the JSON totals. drifted alone
  // decides the verdict and the exit status.
  std::size_t passed = 0;
  std::size_t drifted = 0;
  std::size_t unavailable = 0;
  for (const check::VariationOutcome& outcome : result->outcomes) {
    nlohmann::ordered_json entry;
    entry["variation"] = std::string(check::variation_name(outcome.variation));
    entry["condition"] = outcome.condition;
    nlohmann::ordered_json listed = nlohmann::ordered_json::array();
    for (const std::uint16_t id : outcome.drifted) listed.push_back("0x" + dat::hex_upper(id, 4));
    std::string drift_text;
    // In the maths variation, kDrift means the two maths libraries place things differently. It
    // counts as drifted only with --strict. Otherwise it counts as passed: without strict, a
    // changed maths run still gives passed + 1 and drifted + 0.
    if (outcome.variation == check::Variation::kMaths) {
      // A measurement: how much the choice of maths changes, failing only when asked to.
      report.append("  maths: ").append(counted(outcome.drifted.size(), "landblock"));
      report.append(" and ").append(counted(outcome.changed_placements, "placement"));
      report.append(" change (").append(outcome.condition).append(")\n");
      if (outcome.status == check::Status::kDrift) {
        drift_text = drift_report(*result, outcome, /*text_only=*/true);
        report.append(drift_text);
        if (options.strict) ++drifted;
      }
      if (outcome.status == check::Status::kPass || !options.strict) ++passed;
      // For maths, JSON reports "same" or "changed" rather than pass or drift, and it lists the
      // landblocks under changed_landblocks rather than drifted_landblocks.
      entry["status"] = outcome.status == check::Status::kPass ? "same" : "changed";
      entry["changed_landblocks"] = std::move(listed);
      entry["changed_placements"] = outcome.changed_placements;
    } else {
      report.append("  ").append(check::variation_name(outcome.variation)).append(": ");
      report.append(status_text(outcome.status)).append(" (").append(outcome.condition).append(")");
      // Every other variation adds exactly one to one of the three counters. Only a drift appends
      // the count of drifted landblocks to the line.
      switch (outcome.status) {
        case check::Status::kPass: ++passed; break;
        case check::Status::kNotAvailable: ++unavailable; break;
        case check::Status::kDrift:
          ++drifted;
          report.append(": ")
              .append(counted(outcome.drifted.size(), "landblock"))
              .append(" drifted");
          break;
      }
      report.append("\n");
      if (outcome.status == check::Status::kDrift) {
        drift_text = drift_report(*result, outcome);
        report.append(drift_text);
      }
      entry["status"] = json_status(outcome.status);
      entry["drifted_landblocks"] = std::move(listed);
    }
    // The same indented drift text is embedded in the JSON entry, but only when there was a drift
    // to show.
    if (!drift_text.empty()) entry["drift"] = drift_text;
    variations.push_back(std::move(entry));
  }
  // The verdict passes when nothing counted as drifted, even if some variations were not
  // available.
  report.append("ostrevane-scenery: ").append(drifted == 0 ? "PASS" : "FAIL").append(" \u2014 ");
  report.append(std::to_string(passed)).append(" passed, ").append(std::to_string(drifted));
  report.append(" drifted, ").append(std::to_string(unavailable)).append(" not available\n");
  if (options.json) {
    nlohmann::ordered_json document;
    document["landblocks"] = request.ids.size();
    document["placements"] = result->placements;
    document["variations"] = std::move(variations);
    document["verdict"] = drifted == 0 ? "PASS" : "FAIL";
    document["passed"] = passed;
    document["drifted"] = drifted;
    document["not_available"] = unavailable;
    // "out" is written only when the user gave --out. A temporary directory is already gone by the
    // time anyone reads the report.
    if (!scratch) document["out"] = dat::lossy_utf8(out_dir);
    // The error handler set to replace substitutes invalid UTF-8 in strings such as conditions or
    // drift text, so the dump does not fail on bytes that are not UTF-8. The JSON replaces the
    // text report entirely.
    report = document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  }
  // The runs of a temporary directory are gone once the check returns: the report names them by
  // their run alone ("run1", "order"), never by a path that no longer exists.
  if (scratch) report = without_prefix(std::move(report), out_dir + "/");
  OSTREVANE_TRY_VOID(command_line::write_standard_output(report));
  OSTREVANE_TRY_VOID(command_line::flush_standard_output());
  // An error here means the check could not run at all. A check that ran returns 0 for no drift
  // and 1 for drift.
  return drifted == 0 ? 0 : 1;
}

// Writes one line describing the active CPU maths features to standard output and flushes it. A
// check reads this output from its child process.
std::expected<void, error_chain::ErrorChain> run_cpu_features() {
  OSTREVANE_TRY_VOID(
      command_line::write_standard_output(check::describe(check::active_cpu_maths()) + "\n"));
  return command_line::flush_standard_output();
}

}  // namespace ostrevane::scenery_tool
