#include "ostrevane-scenery/check_command.h"

#include <cstdio>
#include <string_view>

#include "bake_manifest/provenance.h"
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
  std::vector<std::string> args = {"bake", "--portal", world.portal_path, "--cell",
                                   world.cell_path};
  if (area.all) args.push_back("--all");
  if (area.rectangle) {
    args.push_back("--area");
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
  if (auto compared = diff::diff_bakes(result.run1_dir, outcome.run_dir, {})) {
    if (text_only) {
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
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    indented.append("    ").append(text, start, end - start).append("\n");
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return indented;
}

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
  OSTREVANE_TRY(const bake::OpenWorld world, open_world(options.archives, context));
  // Without --out, the runs go to a private directory removed when the check ends.
  std::optional<platform::TemporaryDirectory> scratch;
  std::string out_dir;
  if (options.out_dir) {
    out_dir = *options.out_dir;
    OSTREVANE_TRY_VOID(create_out_dir(out_dir));
  } else {
    auto made = platform::TemporaryDirectory::create("ostrevane-check-");
    if (!made) {
      return std::unexpected(
          error_chain::ErrorChain::from(made.error()).context("create a temporary directory"));
    }
    scratch.emplace(std::move(*made));
    out_dir = scratch->utf8();
  }

  check::CheckRequest request;
  request.ids = area_ids(options.area, world.cell);
  request.jobs = options.jobs;
  request.maths = options.maths;
  request.variations = options.variations;
  request.out_dir = out_dir;
  if (platform::can_start_processes()) {
    auto program = platform::own_executable();
    if (!program) {
      return std::unexpected(
          error_chain::ErrorChain::from(program.error()).context("find the running program"));
    }
    request.child.program = std::move(*program);
  }
  request.child.bake_args = child_bake_args(world, options.area);
  OSTREVANE_TRY(request.provenance, bake_manifest::bake_provenance(
                                        {context.tool_version, world.portal_path, world.cell_path,
                                         landblock_files::FloatForm::kSix}));
  const bool show_progress = context.progress_terminal && !options.quiet;
  if (show_progress) {
    request.on_progress = [](std::string_view run, const parallel_bake::Progress& progress) {
      print(std::string(kClearLine) + std::string(run) + ":" + progress_line(progress));
    };
  }
  auto result = check::run_check(world, request);
  if (show_progress) print(kClearLine);
  if (!result) return std::unexpected(std::move(result).error());

  std::string report = "ostrevane-scenery: check of " + std::to_string(request.ids.size()) +
                       " landblocks, " + std::to_string(result->placements) +
                       " placements in run 1\n";
  std::size_t passed = 0;
  std::size_t drifted = 0;
  std::size_t unavailable = 0;
  for (const check::VariationOutcome& outcome : result->outcomes) {
    if (outcome.variation == check::Variation::kMaths) {
      // A measurement: how much the choice of maths changes, failing only when asked to.
      report.append("  maths: ").append(std::to_string(outcome.drifted.size()));
      report.append(" landblocks and ").append(std::to_string(outcome.changed_placements));
      report.append(" placements change (").append(outcome.condition).append(")\n");
      if (outcome.status == check::Status::kDrift) {
        report.append(drift_report(*result, outcome, /*text_only=*/true));
        if (options.strict) ++drifted;
      }
      if (outcome.status == check::Status::kPass || !options.strict) ++passed;
      continue;
    }
    report.append("  ").append(check::variation_name(outcome.variation)).append(": ");
    report.append(status_text(outcome.status)).append(" (").append(outcome.condition).append(")");
    switch (outcome.status) {
      case check::Status::kPass: ++passed; break;
      case check::Status::kNotAvailable: ++unavailable; break;
      case check::Status::kDrift:
        ++drifted;
        report.append(": ")
            .append(std::to_string(outcome.drifted.size()))
            .append(" landblocks drifted");
        break;
    }
    report.append("\n");
    if (outcome.status == check::Status::kDrift) report.append(drift_report(*result, outcome));
  }
  report.append("ostrevane-scenery: ").append(drifted == 0 ? "PASS" : "FAIL").append(" \u2014 ");
  report.append(std::to_string(passed)).append(" passed, ").append(std::to_string(drifted));
  report.append(" drifted, ").append(std::to_string(unavailable)).append(" not available\n");
  OSTREVANE_TRY_VOID(command_line::write_standard_output(report));
  OSTREVANE_TRY_VOID(command_line::flush_standard_output());
  return drifted == 0 ? 0 : 1;
}

std::expected<void, error_chain::ErrorChain> run_cpu_features() {
  OSTREVANE_TRY_VOID(
      command_line::write_standard_output(check::describe(check::active_cpu_maths()) + "\n"));
  return command_line::flush_standard_output();
}

}  // namespace ostrevane::scenery_tool
