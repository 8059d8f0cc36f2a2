// A trace as JSON lines, one JSON object per step, and a trace read back from them. A step:
//
//   {"vertex":[3,4],"object":2,"step":"turn","function":"sincosf",
//    "inputs":[{"name":"x","type":"f32","bits":"0x3fc00000","hex":"0x1.8p+0","decimal":"1.5"}],
//    "results":[...]}
//
// "building" (a building's index) in place of "vertex" and "object" for a building's steps;
// "object" left out for a vertex's own steps, "function" for a step that calls none. A value's
// "type" is "f32" or "f64" (with "bits", the exact bits in hexadecimal, and "hex" and "decimal"
// for people), "u64" (a number "value"), "bool" or "text" (a "value" of that type). Reading takes
// "bits" as the value and ignores "hex" and "decimal".
//
// Traces come from other machines and are untrusted: every line and every list is bounded, and
// a line that is not a step is an error naming its line number.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "explain/trace.h"

namespace ostrevane::explain {

// The step's JSON object on one line, without a line feed.
std::string trace_json_line(const TraceStep& step);

// Longest line read, line feed excluded.
inline constexpr std::size_t kMaxTraceLineLength = 64 * 1024;
// Most inputs, or results, of one step.
inline constexpr std::size_t kMaxStepValues = 64;
// Longest name of a step, a function or a value.
inline constexpr std::size_t kMaxNameLength = 64;
// Deepest nesting of arrays and objects in a line.
inline constexpr std::size_t kMaxLineDepth = 8;

struct TraceReadError {
  std::size_t line = 0;  // counted from 1
  std::string message;
};

// The step on one line (no line feed).
[[nodiscard]] std::expected<TraceStep, std::string> parse_trace_line(std::string_view line);

// Every step of a trace's text, one per line; empty lines are skipped and a last line may lack
// its line feed (a carriage return before a line feed is JSON's white space: such lines read).
[[nodiscard]] std::expected<std::vector<TraceStep>, TraceReadError> parse_trace(
    std::string_view text);

}  // namespace ostrevane::explain
