/*
 * Handles the explain subcommand and its --compare mode. run_explain_command first validates the
 * parsed command line and turns the text of the landblock and vertex into numbers. It then calls
 * either run_explain, which bakes one landblock with a trace filter and writes text or JSON lines,
 * or run_compare_traces, which reads two JSON-line traces no larger than kMaxTraceBytes and
 * reports where they first part. Usage errors return through command_line::usage_error, and
 * failures return through report_failure.
 */
#include "ostrevane-scenery/explain_command.h"

#include "command_line/command_line.h"
#include "command_line/report.h"
#include "command_line/standard_streams.h"
#include "dat/text_decode.h"
#include "dat/try.h"
#include "explain/explain_landblock.h"
#include "explain/trace_compare.h"
#include "explain/trace_json.h"
#include "explain/trace_text.h"
#include "landblock_files/bake_directory.h"
#include "landblock_files/output_file.h"
#include "ostrevane-scenery/command_support.h"

namespace ostrevane::scenery_tool {
namespace {

// A trace of the densest landblock of the full demo world takes 1.7 MB, and its steps a few
// times that in memory; a landblock whose scenes list thousands of objects is explained a vertex
// at a time.
constexpr std::size_t kMaxTraceBytes = std::size_t{64} << 20;

// Reads at most kMaxTraceBytes, so an oversized file is rejected without being loaded whole. The
// result has three layers: an error for a failed read, nullopt for a missing file, and complete
// false for a file past the limit.
[[nodiscard]] std::expected<std::vector<explain::TraceStep>, error_chain::ErrorChain> read_trace(
    const std::string& path) {
  const std::string shown = dat::lossy_utf8(path);
  auto prefix = landblock_files::read_file_prefix(path, kMaxTraceBytes);
  if (!prefix) {
    return std::unexpected(error_chain::ErrorChain::from(prefix.error()).context("read " + shown));
  }
  if (!*prefix) return std::unexpected(error_chain::ErrorChain("read " + shown + ": no such file"));
  if (!(*prefix)->complete) {
    // kMaxTraceBytes >> 20 reports the limit in MiB, which is 64 here.
    return std::unexpected(error_chain::ErrorChain("read " + shown + ": larger than " +
                                                   std::to_string(kMaxTraceBytes >> 20) +
                                                   " MiB, no trace of one landblock"));
  }
  auto steps = explain::parse_trace((*prefix)->bytes);
  if (!steps) {
    return std::unexpected(error_chain::ErrorChain(steps.error().message)
                               .context(shown + ", line " + std::to_string(steps.error().line)));
  }
  return std::move(*steps);
}

[[nodiscard]] std::expected<void, error_chain::ErrorChain> write_output(
    const std::optional<std::string>& out, std::string_view text) {
  // With no --out, the text goes to standard output and is flushed. Otherwise it is written to the
  // named file.
  if (!out) {
    OSTREVANE_TRY_VOID(command_line::write_standard_output(text));
    return command_line::flush_standard_output();
  }
  return landblock_files::write_file_whole(*out, text);
}

// Returns the value of one hexadecimal digit in either case, or -1 for any other character.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::uint16_t> parse_landblock_id(std::string_view text) {
  // The 0x prefix is optional, so "A9B4" and "0xA9B4" both give 0xA9B4. "0x" alone becomes empty
  // and is rejected.
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  // Accepting at most four digits caps the value at 0xFFFF, so the cast at the end never
  // truncates. "12345" is rejected here, not wrapped.
  if (text.empty() || text.size() > 4) return std::nullopt;
  unsigned id = 0;
  for (const char c : text) {
    const int digit = hex_digit(c);
    if (digit < 0) return std::nullopt;
    id = id * 16 + static_cast<unsigned>(digit);
  }
  return static_cast<std::uint16_t>(id);
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> parse_vertex(std::string_view text) {
  // Only the exact form of one digit, a comma and one digit is accepted. "3,7" gives (3, 7), while
  // "10,2" fails on its length and "3,9" fails on its digit.
  if (text.size() != 3 || text[1] != ',') return std::nullopt;
  const auto index = [](char c) -> std::optional<std::uint32_t> {
    if (c < '0' || c > '8') return std::nullopt;
    return static_cast<std::uint32_t>(c - '0');
  };
  const auto x = index(text[0]);
  const auto y = index(text[2]);
  if (!x || !y) return std::nullopt;
  return std::pair{*x, *y};
}

std::expected<void, error_chain::ErrorChain> run_explain(const ExplainOptions& options,
                                                         const Context& context) {
  OSTREVANE_TRY(const bake::OpenWorld world, open_world(options.archives, context));
  // The maths choice becomes the library the bake calls, so a trace made with --maths portable can
  // be compared with one made with system.
  const bake::BakeInputs inputs{.region = world.region,
                                .portal = world.portal,
                                .cell = world.cell,
                                .maths = scenery::maths_library(options.maths)};
  OSTREVANE_TRY(const explain::ExplainedLandblock explained,
                explain::explain_landblock(
                    inputs, options.landblock,
                    explain::TraceFilter{.vertex = options.vertex, .object = options.object}));
  std::string text;
  if (options.json) {
    // Each step becomes one JSON object on its own line, which is the form read_trace parses for
    // --compare.
    for (const explain::TraceStep& step : explained.steps) {
      text.append(explain::trace_json_line(step)).push_back('\n');
    }
  } else {
    text = explain::trace_text(explained.steps);
  }
  return write_output(options.out, text);
}

std::expected<TracesOutcome, error_chain::ErrorChain> run_compare_traces(
    const CompareTracesOptions& options) {
  // Both traces are read before anything is compared. A failure in either one is returned before
  // any output is written.
  OSTREVANE_TRY(const std::vector<explain::TraceStep> a, read_trace(options.a));
  OSTREVANE_TRY(const std::vector<explain::TraceStep> b, read_trace(options.b));
  const explain::TraceComparison comparison = explain::compare_traces(a, b);
  const std::string report =
      options.json ? explain::comparison_json(comparison) : explain::comparison_text(comparison);
  OSTREVANE_TRY_VOID(command_line::write_standard_output(report));
  OSTREVANE_TRY_VOID(command_line::flush_standard_output());
  // Exit codes are 0 when the traces are identical and 1 once they part; a read failure is
  // returned as an error instead.
  return comparison.identical() ? TracesOutcome::kSame : TracesOutcome::kParted;
}

void add_explain_command(CLI::App& app, ExplainCommandLine& line,
                         const std::function<void(CLI::App&, ExplainOptions&)>& add_shared) {
  line.command = app.add_subcommand(
      "explain",
      "Bake one landblock and print every step of its bake for each terrain vertex and each "
      "object of its scene: the scene and its hash, the tests, the hashes and offsets, the "
      "height, the heading, the scale, every maths call with its arguments and results, and "
      "the outcome (placed on line N, or skipped and why). Every float as its exact bits and "
      "its shortest decimal. With --compare, the first step where two traces written with "
      "--json part, and why. Exit status: 0, or with --compare 0 the same traces and 1 they "
      "part; 1 on a failure, 2 for a usage error");
  // add_shared attaches the archive and maths options to line.explain, so this subcommand takes
  // them as bake does.
  CLI::App& command = *line.command;
  add_shared(command, line.explain);
  command.add_option("LANDBLOCK", line.landblock, "The landblock, e.g. 0xA9B4");
  command.add_option("--vertex", line.vertex,
                     "Only this terrain vertex X,Y (0 to 8 each) and its objects");
  command.add_option("--object", line.explain.object,
                     "Only the object at this index of the scene (at every vertex, or at "
                     "--vertex)");
  command.add_flag("--json", line.explain.json,
                   "One JSON object per step and line (a trace --compare reads); with "
                   "--compare, the report as one JSON document");
  command.add_option("--out", line.explain.out,
                     "Write the trace to FILE (written beside it, then renamed over it) "
                     "instead of standard output");
  // expected(2) makes --compare take exactly two values, TRACE_A and TRACE_B.
  command
      .add_option("--compare", line.compare,
                  "Compare two traces written with --json --out, TRACE_A TRACE_B")
      ->expected(2)
      ->type_name("TRACE_A TRACE_B");
}

int run_explain_command(const CLI::App& app, ExplainCommandLine& line, const Context& context) {
  // A non-empty --compare switches into comparison mode. Every landblock option is then refused,
  // and of this command's own options only --json is honoured.
  if (!line.compare.empty()) {
    if (line.compare.size() != 2) {
      return command_line::usage_error(app, "explain --compare takes two traces, TRACE_A TRACE_B");
    }
    if (line.landblock || line.vertex || line.explain.object || line.explain.out) {
      return command_line::usage_error(
          app,
          "explain --compare takes two traces and --json only, no landblock, --vertex, "
          "--object or --out");
    }
    auto outcome =
        run_compare_traces({.a = line.compare[0], .b = line.compare[1], .json = line.explain.json});
    if (!outcome) return command_line::report_failure(outcome.error());
    return *outcome == TracesOutcome::kSame ? 0 : 1;
  }
  // LANDBLOCK is optional to CLI11 only because --compare does without it, so outside that mode it
  // is required here.
  if (!line.landblock) return command_line::usage_error(app, "explain: LANDBLOCK is required");
  const auto id = parse_landblock_id(*line.landblock);
  if (!id) {
    return command_line::usage_error(
        app, "explain: LANDBLOCK is one to four hexadecimal digits, e.g. 0xA9B4, not '" +
                 *line.landblock + "'");
  }
  line.explain.landblock = *id;
  // The vertex is parsed only when it was given. Without it, the filter's vertex stays empty.
  if (line.vertex) {
    line.explain.vertex = parse_vertex(*line.vertex);
    if (!line.explain.vertex) {
      return command_line::usage_error(
          app, "--vertex: expected X,Y with each 0 to 8, not '" + *line.vertex + "'");
    }
  }
  // All three failure cases of run_explain (archives, terrain, output) end in report_failure's
  // status, and success returns 0.
  if (auto outcome = run_explain(line.explain, context); !outcome) {
    return command_line::report_failure(outcome.error());
  }
  return 0;
}

}  // namespace ostrevane::scenery_tool
