// parse_trace, compare_traces and the comparison's reports over any bytes: the trace before the
// first NUL byte is A, the rest (when there is a NUL) is B. A failure names a line inside its
// text; a trace that reads writes back to lines that read as the same trace; a trace compared
// with itself never parts, and two traces part at a step where they differ.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "explain/trace_compare.h"
#include "explain/trace_json.h"
#include "explain/trace_text.h"
#include "fuzz/allocation_bound.h"

namespace {

namespace explain = ostrevane::explain;

std::size_t line_count(std::string_view text) {
  std::size_t lines = 1;
  for (const char c : text) lines += c == '\n';
  return lines;
}

// The trace in `text`, or nothing after checking its failure.
std::optional<std::vector<explain::TraceStep>> read(std::string_view text) {
  auto steps = explain::parse_trace(text);
  if (!steps) {
    if (steps.error().line == 0 || steps.error().line > line_count(text)) std::abort();
    if (steps.error().message.empty()) std::abort();
    return std::nullopt;
  }
  std::string again;
  bool fits = true;  // a step's written line adds the floats' hex and decimal forms
  for (const explain::TraceStep& step : *steps) {
    const std::string line = explain::trace_json_line(step);
    fits = fits && line.size() <= explain::kMaxTraceLineLength;
    again.append(line).push_back('\n');
  }
  (void)explain::trace_text(*steps);
  // JSON's strings are UTF-8 by the time they read: what is written reads back the same
  const auto reread = explain::parse_trace(again);
  if (fits && (!reread || *reread != *steps)) std::abort();
  return std::move(*steps);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ostrevane::fuzz::AllocationBound bound(size);
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  const auto a = read(input.substr(0, nul));
  if (!a) return 0;
  if (!explain::compare_traces(*a, *a).identical()) std::abort();
  if (nul == std::string_view::npos) return 0;
  const auto b = read(input.substr(nul + 1));
  if (!b) return 0;
  const explain::TraceComparison comparison = explain::compare_traces(*a, *b);
  if (comparison.identical() != (*a == *b)) std::abort();
  if (comparison.parting) {
    const std::size_t at = comparison.parting->step;
    if (at < a->size() && at < b->size() && (*a)[at] == (*b)[at]) std::abort();
  }
  (void)explain::comparison_text(comparison);
  (void)explain::comparison_json(comparison);
  return 0;
}
