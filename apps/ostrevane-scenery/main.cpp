// ostrevane-scenery: bakes the scenery of any area of the world, or all of it, on every core,
// and compares bakes. Each subcommand fills its options and calls its own function; usage errors
// exit with 2, failures with 1 and an "Error: " report (diff: 0 identical, 1 different, 2 for a
// usage error or a directory it cannot read).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <expected>
#include <optional>
#include <string>
#include <thread>

#include "check/child_progress.h"
#include "check/variation.h"
#include "command_line/area_options.h"
#include "command_line/command_line.h"
#include "command_line/report.h"
#include "command_line/tool_main.h"
#include "ostrevane-scenery/bake_command.h"
#include "ostrevane-scenery/check_command.h"
#include "ostrevane-scenery/diff_command.h"
#include "ostrevane-scenery/explain_command.h"
#include "ostrevane-scenery/map_command.h"
#ifdef OSTREVANE_HAVE_SERVE
#include "ostrevane-scenery/serve_command.h"
#include "serve/listen_address.h"
#endif
#include "platform/process.h"
#include "platform/terminal.h"
#include "scenery/maths_library.h"

namespace {

namespace command_line = ostrevane::command_line;
namespace platform = ostrevane::platform;
namespace scenery = ostrevane::scenery;
namespace scenery_tool = ostrevane::scenery_tool;

// Exit statuses for diff: 1 for a difference and 2 for a directory that cannot be read. A
// successful comparison with no difference returns 0.
constexpr int kDifferent = 1;
constexpr int kUnreadable = 2;

// An empty --out would write into the current directory.
constexpr const char* kEmptyOut = "--out: the path is empty";

// The locations this build was configured with, the shared one found beside the executable.
ostrevane::bake::Locations built_in_locations() {
  // When the executable's path cannot be found, nullopt is passed, and shared_data_dir_beside
  // decides the shared location from the configured directory alone.
  const auto executable = platform::executable_path();
  return {OSTREVANE_DATA_DIR,
          ostrevane::bake::shared_data_dir_beside(
              executable ? std::optional(*executable) : std::nullopt,
              OSTREVANE_SHARED_DATA_FROM_EXECUTABLE, OSTREVANE_SHARED_DATA_DIR)};
}

// Built once per run, after parsing, for every subcommand except diff. It holds the two archive
// variables, the built-in locations and whether standard error is a terminal.
scenery_tool::Context process_context() {
  scenery_tool::Context context;
  // These variables are read here so that bake::choose_archive can fall back to them when --portal
  // or --cell is absent.
  context.environment.portal_dat = platform::environment_variable("OSTREVANE_PORTAL_DAT");
  context.environment.cell_dat = platform::environment_variable("OSTREVANE_CELL_DAT");
  context.locations = built_in_locations();
  // Live progress lines are drawn only when standard error is a terminal. run_check also requires
  // that --quiet was not given.
  context.progress_terminal = platform::standard_error_is_terminal();
  context.tool_version = OSTREVANE_VERSION;
  return context;
}

// hardware_concurrency may return 0 when it cannot tell, so the default is at least one worker.
std::size_t default_jobs() { return std::max(1u, std::thread::hardware_concurrency()); }

// The options every baking subcommand takes.
void add_archive_options(CLI::App& command, scenery_tool::ArchiveOptions& archives) {
  // The options stay empty when not given, which is how choose_archive knows to fall back to the
  // environment and then the built-in locations.
  command.add_option("--portal", archives.portal,
                     "Portal archive (default: $OSTREVANE_PORTAL_DAT, then the built-in "
                     "locations)");
  command.add_option("--cell", archives.cell,
                     "Cell archive (default: $OSTREVANE_CELL_DAT, then the built-in locations)");
}

// --area and --all; the area text is read after parsing (command_line::read_area).
void add_area_options(CLI::App& command, std::optional<std::string>& area_text, bool& all) {
  // The area stays as text until after parsing, when command_line::read_area turns it into a
  // rectangle. excludes makes --area and --all mutually exclusive.
  auto* area = command_line::add_area_option(command, area_text);
  auto* every = command.add_flag("--all", all, "Every landblock that has terrain");
  area->excludes(every);
}

// --maths: which maths library computes the turns and the scale draws.
void add_maths_option(CLI::App& command, scenery::MathsChoice& maths) {
  command
      .add_option_function<std::string>(
          "--maths",
          [&maths](const std::string& name) {
            // Any name other than the portable one selects kSystem. The IsMember check below lets
            // only the two known names through.
            maths = name == scenery::maths_name(scenery::MathsChoice::kPortable)
                        ? scenery::MathsChoice::kPortable
                        : scenery::MathsChoice::kSystem;
          },
          "system: the platform's C library (default); portable: the project's own, the "
          "same bits on every platform")
      ->check(CLI::IsMember({std::string(scenery::maths_name(scenery::MathsChoice::kSystem)),
                             std::string(scenery::maths_name(scenery::MathsChoice::kPortable))}));
}

// "LOW:HIGH", two decimal numbers with LOW below HIGH.
[[nodiscard]] std::expected<std::pair<double, double>, std::string> parse_height_scale(
    const std::string& text) {
  // The text is split at the first colon. For example "1.5:40" gives (1.5, 40), and "40:1.5" and
  // "5:5" fail the ordering test.
  const std::size_t colon = text.find(':');
  const auto number = [](std::string_view part) -> std::optional<double> {
    double value = 0.0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    // The whole part must be consumed and the value must be finite. from_chars can read "inf" or
    // "nan", which isfinite then rejects, and "2:3" as the high part fails because parsing stops
    // at the second colon.
    if (part.empty() || error != std::errc() || end != part.data() + part.size() ||
        !std::isfinite(value)) {
      return std::nullopt;
    }
    return value;
  };
  if (colon == std::string::npos) return std::unexpected(std::string("expected LOW:HIGH"));
  const auto low = number(std::string_view(text).substr(0, colon));
  const auto high = number(std::string_view(text).substr(colon + 1));
  if (!low || !high) return std::unexpected(std::string("expected two numbers LOW:HIGH"));
  // !(low < high) also catches equal values, so the range is never empty.
  if (!(*low < *high)) return std::unexpected(std::string("LOW must be below HIGH"));
  return std::pair{*low, *high};
}

int run(int argc, char** argv) {
  CLI::App app{
      "Bakes the scenery of any area of the world, or all of it, on every core, and compares "
      "bakes."};
  command_line::set_up(app, "ostrevane-scenery");
  // Exactly one subcommand must be given, so at most one of the parsed() branches below runs.
  app.require_subcommand(1);

  scenery_tool::BakeOptions bake;
  std::optional<std::string> bake_area;
  // The defaults are set before parsing, so --jobs replaces them only when it is given.
  bake.jobs = default_jobs();
  CLI::App* bake_command = app.add_subcommand(
      "bake", "Bake an area into one .scenery.jsonl file per landblock and a manifest.tsv");
  add_archive_options(*bake_command, bake.archives);
  add_area_options(*bake_command, bake_area, bake.area.all);
  command_line::add_jobs_option(*bake_command, bake.jobs,
                                "Worker threads (default: hardware threads)");
  // required() ensures --out is present, but --out "" still parses. That case is caught after
  // parsing with kEmptyOut.
  bake_command->add_option("--out", bake.out_dir, "Output directory")->required();
  add_maths_option(*bake_command, bake.maths);
  bake_command
      ->add_option_function<std::string>(
          "--floats",
          [&bake](const std::string& name) {
            bake.floats = name == "exact" ? ostrevane::landblock_files::FloatForm::kExact
                                          : ostrevane::landblock_files::FloatForm::kSix;
          },
          "six: six decimals, the form every reader takes (default); exact: the shortest text "
          "that reads back to the same float, so that every bit of drift shows in the lines")
      ->check(CLI::IsMember({std::string("six"), std::string("exact")}));
  bake_command->add_flag("--quiet,-q", bake.quiet, "No progress line");
  bake_command->add_flag("--verbose,-v", bake.verbose, "List the records that were skipped");
  // group("") hides this flag from help. A check sets it on its child bakes to get progress as
  // lines.
  bake_command
      ->add_flag(std::string(ostrevane::check::kChildProgressOption), bake.progress_lines,
                 "Progress as lines for a check's child run")
      ->group("");

  scenery_tool::CheckOptions check;
  std::optional<std::string> check_area;
  // "all" is the default set of variations. It is parsed after the command line by
  // check::parse_variations, which rejects unknown names with a usage error.
  std::string vary = "all";
  check.jobs = default_jobs();
  CLI::App* check_command = app.add_subcommand(
      "check",
      "Bake an area plainly, then again under each varied condition, and compare the runs");
  add_archive_options(*check_command, check.archives);
  add_area_options(*check_command, check_area, check.area.all);
  check_command->add_option(
      "--vary", vary,
      "Comma-separated variations of the further runs: order, jobs, caches, locale, "
      "cpu-maths, maths (the other maths: a measurement), or all for all but maths (default: "
      "all)");
  command_line::add_jobs_option(*check_command, check.jobs,
                                "Worker threads of run 1 (default: hardware threads)");
  check_command->add_option("--out", check.out_dir,
                            "Keep each run's files and manifest in DIR/<run>/ (default: a "
                            "temporary directory, removed at the end)");
  add_maths_option(*check_command, check.maths);
  check_command->add_flag("--strict", check.strict,
                          "With --vary maths: fail when the two maths give different placements");
  check_command->add_flag("--quiet,-q", check.quiet, "No progress line");
  check_command->add_flag("--json", check.json,
                          "Print the report as one JSON document on standard output");

  // Asked by a check of its child process: which CPU maths paths the C library uses.
  CLI::App* cpu_features_command =
      app.add_subcommand("cpu-features", "Print the CPU maths features the C library uses");
  // Hidden from help, like the child-progress flag, because only a check's child runs call it.
  cpu_features_command->group("");
  scenery_tool::DiffOptions diff;
  std::optional<std::string> diff_area;
  CLI::App* diff_command = app.add_subcommand(
      "diff",
      "Compare two bake directories landblock by landblock, every file read and checked against "
      "its manifest row. The report goes to standard output (text, or JSON with --json), errors "
      "to standard error. Exit status: 0 identical, 1 any difference, 2 usage error or "
      "unreadable directory");
  diff_command->add_option("A", diff.a, "First bake directory (bake --out, or a run1/run2)")
      ->required();
  diff_command->add_option("B", diff.b, "Second bake directory")->required();
  diff_command->add_flag("--json", diff.json,
                         "Print the report as one JSON document on standard output");
  diff_command->add_flag("--trust-manifests", diff.trust_manifests,
                         "Call landblocks whose manifest rows agree identical without reading "
                         "their files (reported as \"identical by manifest (files not read)\")");
  bool verify = false;
  diff_command->add_flag("--verify", verify,
                         "Read and check every file (the default; kept for older scripts)");
  diff_command->add_flag("--stat", diff.stat,
                         "Counts per landblock and per member and the largest distance instead "
                         "of the differing lines");
  diff_command->add_flag("--name-only", diff.name_only,
                         "Print only the ids of the landblocks that differ, one a line");
  diff_command->add_flag("--quiet,-q", diff.quiet, "Print nothing: the exit status alone");
  // Zero is allowed and shows no differing lines. The upper bound keeps the value to at most 2^30.
  diff_command
      ->add_option("--max-lines", diff.max_lines,
                   "Show at most N differing lines over all landblocks (default: 20); every "
                   "one is counted")
      ->check(CLI::Range(std::size_t{0}, std::size_t{1} << 30));
  // This reuses the shared --area option with a description for diff. There is no --all here,
  // because diff reads only what the two directories hold.
  command_line::add_area_option(*diff_command, diff_area)
      ->description("Compare only the landblocks of the rectangle FIRST:LAST, e.g. 0xA3AE:0xAFBA");

  scenery_tool::ExplainCommandLine explain;
  // explain takes the archive and maths options but no area, jobs or --out from these helpers. Its
  // own options are added in add_explain_command.
  scenery_tool::add_explain_command(app, explain,
                                    [](CLI::App& command, scenery_tool::ExplainOptions& options) {
                                      add_archive_options(command, options.archives);
                                      add_maths_option(command, options.maths);
                                    });

  scenery_tool::MapOptions map;
  std::optional<std::string> map_area;
  map.jobs = default_jobs();
  CLI::App* map_command = app.add_subcommand(
      "map",
      "Draw an area as a self-contained SVG: terrain heights, road cells, building footprints "
      "and every placement (hover one in a browser to see its line), with a landblock grid, a "
      "scale bar and a legend. Areas wider or taller than 32 landblocks are drawn as an "
      "overview: placements per landblock instead of one glyph each");
  add_archive_options(*map_command, map.archives);
  command_line::add_area_option(*map_command, map_area);
  map_command->add_option("--bake", map.bake_dir,
                          "Draw the placements of this bake directory (bake --out, or a "
                          "run1/run2) instead of baking the area");
  map_command->add_option("--diff", map.diff_dir,
                          "Compare with this bake directory: frame the landblocks that differ, "
                          "outline the placements only this bake holds and draw those only the "
                          "other holds hollow");
  // --all and --area exclude each other, as they do for bake and check.
  map_command
      ->add_flag("--all", map.all,
                 "The rectangle around every landblock that has terrain (an overview)")
      ->excludes("--area");
  // Kept as text and parsed after the command line, so a bad range gets a usage error naming
  // --height-scale.
  std::optional<std::string> height_scale;
  map_command->add_option("--height-scale", height_scale,
                          "Fix the terrain colours: LOW:HIGH heights at the ramp's ends, so that "
                          "maps compare (default: the map's own lowest and highest)");
  // The lower bound of 1 keeps the dark end of the density scale from being zero placements.
  map_command
      ->add_option("--density-scale", map.scales.density_max,
                   "Fix the overview's colours: this many placements per landblock or more "
                   "at the dark end (default: the map's densest landblock)")
      ->check(CLI::Range(std::uint64_t{1}, std::uint64_t{1} << 32));
  map_command
      ->add_option("--out", map.out_file,
                   "The file to write: FILE.png a PNG picture (at most 8192 pixels a side), "
                   "any other name the SVG")
      ->required();
  command_line::add_jobs_option(*map_command, map.jobs,
                                "Worker threads (default: hardware threads, at most 16)");
  add_maths_option(*map_command, map.maths);

#ifdef OSTREVANE_HAVE_SERVE
  scenery_tool::ServeOptions serve;
  CLI::App* serve_command = app.add_subcommand(
      "serve",
      "Serve the whole world as a map in a browser: pan and zoom from an overview of every "
      "landblock down to each placement, click one to see its line, scene and model, compare "
      "with another bake. Prints the page's address and serves until stopped");
  add_archive_options(*serve_command, serve.archives);
  serve_command->add_option("--bake", serve.bake_dir,
                            "Show the placements of this bake directory (bake --out, or a "
                            "run1/run2) instead of baking landblocks on demand");
  serve_command->add_option("--diff", serve.diff_dir,
                            "Compare with this bake directory: a drift layer, markers and a list "
                            "of the landblocks that differ, both lines of a placement");
  add_maths_option(*serve_command, serve.maths);
  serve_command->add_option("--listen", serve.listen,
                            "HOST:PORT to listen on (default: 127.0.0.1:8080, this machine only; "
                            "port 0: any free port)");
#endif

  // When parsing yields an exit status, the run ends with it before any subcommand runs.
  if (const auto exit_status = command_line::parse(app, argc, argv)) return *exit_status;

  // diff runs before process_context is built, because it reads no archives. Every failure becomes
  // kUnreadable, whatever report_failure itself would return.
  if (diff_command->parsed()) {
    // The area's text is turned into a rectangle only now. A malformed area ends the run with the
    // usage status read_area returns.
    if (const auto usage = command_line::read_area(app, diff_area, diff.area)) return *usage;
    auto outcome = scenery_tool::run_diff(diff);
    if (!outcome) {
      command_line::report_failure(outcome.error(), command_line::tool_report_style());
      return kUnreadable;
    }
    return *outcome == scenery_tool::DiffOutcome::kIdentical ? 0 : kDifferent;
  }
  const scenery_tool::Context context = process_context();
  // explain returns its own status: 0, 1 for a failure or parted traces, and 2 for a usage error.
  if (explain.command->parsed()) return scenery_tool::run_explain_command(app, explain, context);
  // A successful bake falls through the branches below, which do not match because only one
  // subcommand was parsed, and ends at the final return 0.
  if (bake_command->parsed()) {
    if (const auto usage = command_line::read_area(app, bake_area, bake.area.rectangle))
      return *usage;
    if (bake.out_dir.empty()) return command_line::usage_error(app, kEmptyOut);
    if (auto outcome = scenery_tool::run_bake(bake, context); !outcome) {
      return command_line::report_failure(outcome.error(), command_line::tool_report_style());
    }
  }
  if (map_command->parsed()) {
    if (const auto usage = command_line::read_area(app, map_area, map.rectangle)) return *usage;
    if (map.out_file.empty()) return command_line::usage_error(app, kEmptyOut);
    // The height scale is set only when given. Otherwise map.scales.heights keeps its default, the
    // map's own lowest and highest.
    if (height_scale) {
      auto range = parse_height_scale(*height_scale);
      if (!range) return command_line::usage_error(app, "--height-scale: " + range.error());
      map.scales.heights = *range;
    }
    if (auto outcome = scenery_tool::run_map(map, context); !outcome) {
      return command_line::report_failure(outcome.error(), command_line::tool_report_style());
    }
  }
  // Validation happens in this order: area, empty --out, variations, then --strict. The first
  // problem gives the usage error.
  if (check_command->parsed()) {
    if (const auto usage = command_line::read_area(app, check_area, check.area.rectangle)) {
      return *usage;
    }
    if (check.out_dir && check.out_dir->empty()) return command_line::usage_error(app, kEmptyOut);
    auto variations = ostrevane::check::parse_variations(vary);
    if (!variations) return command_line::usage_error(app, "--vary: " + variations.error());
    check.variations = std::move(*variations);
    // --strict changes only how the maths variation counts, so giving it without maths in --vary
    // is a usage error rather than a silent no-op.
    if (check.strict && std::ranges::find(check.variations, ostrevane::check::Variation::kMaths) ==
                            check.variations.end()) {
      return command_line::usage_error(
          app, "--strict applies only to the maths variation: give it with --vary maths");
    }
    auto outcome = scenery_tool::run_check(check, context);
    if (!outcome)
      return command_line::report_failure(outcome.error(), command_line::tool_report_style());
    // The check's own exit status is returned: 0 when nothing counted as drifted, 1 otherwise.
    return *outcome;
  }
#ifdef OSTREVANE_HAVE_SERVE
  if (serve_command->parsed()) {
    // The address is only validated here, so a malformed --listen fails as a usage error before
    // anything is served.
    if (auto address = ostrevane::serve::parse_listen_address(serve.listen); !address) {
      return command_line::usage_error(app, "--listen: " + address.error());
    }
    if (auto outcome = scenery_tool::run_serve(serve, context); !outcome) {
      return command_line::report_failure(outcome.error(), command_line::tool_report_style());
    }
  }
#endif
  if (cpu_features_command->parsed()) {
    if (auto outcome = scenery_tool::run_cpu_features(); !outcome) {
      return command_line::report_failure(outcome.error(), command_line::tool_report_style());
    }
  }
  // Reached by bake, map, serve and cpu-features after they succeed.
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return command_line::run_main(argc, argv, run); }
