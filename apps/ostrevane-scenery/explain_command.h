// ostrevane-scenery explain: bakes one landblock and prints every step of its bake, as text or
// as JSON lines; and with --compare, the first step where two such traces part.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "error_chain/error_chain.h"
#include "ostrevane-scenery/bake_command.h"
#include "scenery/maths_library.h"

namespace ostrevane::scenery_tool {

struct ExplainOptions {
  ArchiveOptions archives;
  scenery::MathsChoice maths = scenery::MathsChoice::kSystem;
  std::uint16_t landblock = 0;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> vertex;  // --vertex X,Y
  std::optional<std::uint32_t> object;                            // --object N
  bool json = false;
  std::optional<std::string> out;  // the file to write instead of standard output
};

struct CompareTracesOptions {
  std::string a;
  std::string b;
  bool json = false;
};

enum class TracesOutcome { kSame, kParted };

// The landblock id "0xA9B4" or "A9B4" (one to four hexadecimal digits after an optional 0x).
std::optional<std::uint16_t> parse_landblock_id(std::string_view text);

// "X,Y", each 0 to 8.
std::optional<std::pair<std::uint32_t, std::uint32_t>> parse_vertex(std::string_view text);

// The explain subcommand's command line, filled by CLI11 and read by run_explain_command.
struct ExplainCommandLine {
  CLI::App* command = nullptr;
  ExplainOptions explain;
  std::optional<std::string> landblock;
  std::optional<std::string> vertex;
  std::vector<std::string> compare;
};

// Adds "explain" to the tool, with the archive and maths options `add_shared` adds.
void add_explain_command(CLI::App& app, ExplainCommandLine& line,
                         const std::function<void(CLI::App&, ExplainOptions&)>& add_shared);

// Runs the command once parsed: its exit status. explain: 0, 1 on a failure; --compare: 0 the
// same traces, 1 they part or one cannot be read; 2 for a usage error.
int run_explain_command(const CLI::App& app, ExplainCommandLine& line, const Context& context);

// Fails when the archives cannot be opened, the landblock has no terrain, or the output cannot
// be written.
[[nodiscard]] std::expected<void, error_chain::ErrorChain> run_explain(
    const ExplainOptions& options, const Context& context);

// Fails when a trace cannot be read (its path and, for a malformed line, the line's number).
[[nodiscard]] std::expected<TracesOutcome, error_chain::ErrorChain> run_compare_traces(
    const CompareTracesOptions& options);

}  // namespace ostrevane::scenery_tool
