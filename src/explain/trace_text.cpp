/*
 * Renders trace steps as text for a person, one line per step. trace_text joins the lines from
 * trace_text_line. Each line combines place_text, the step's name, either a function call with its
 * inputs or the bare inputs, and the results. value_text formats every value, and printable
 * escapes control bytes in step, function and value names.
 */
#include "explain/trace_text.h"

#include <bit>
#include <cstdint>

#include "explain/float_text.h"

namespace ostrevane::explain {
namespace {

// Names and texts from a trace that came from elsewhere: control characters, which a terminal
// would act on, are written as \xNN.
std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes 0x00 to 0x1F and 0x7F become four characters: a line feed, 0x0A, is written \x0a.
    // Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable.
    if (byte < 0x20 || byte == 0x7F) {
      out.append("\\x").push_back("0123456789abcdef"[byte >> 4]);
      out.push_back("0123456789abcdef"[byte & 0xF]);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

void append_values(std::string& out, const std::vector<TraceValue>& values,
                   std::string_view separator) {
  // The separator goes before every value but the first.
  bool first = true;
  for (const TraceValue& value : values) {
    if (!first) out.append(separator);
    first = false;
    out.append(printable(value.name)).append("=").append(value_text(value));
  }
}

}  // namespace

std::string value_text(const TraceValue& value) {
  switch (value.kind) {
    case ValueKind::kUnsigned: {
      // hashes, terrain words and ids read best in hexadecimal
      const std::string_view name = value.name;
      const bool hexadecimal = name.starts_with("hash") || name == "base" || name == "multiplier" ||
                               name == "terrain" || name == "scene" || name == "model";
      // Every unsigned value whose name is not in that list is written in decimal.
      if (!hexadecimal) return std::to_string(value.bits);
      std::string text = "0x";
      bool leading = true;
      for (int shift = 60; shift >= 0; shift -= 4) {
        const auto digit = static_cast<unsigned>((value.bits >> shift) & 0xF);
        // Leading zero digits are skipped, but the last digit is always written. Zero gives "0x0"
        // and 42 gives "0x2a".
        if (digit == 0 && leading && shift > 0) continue;
        leading = false;
        text.push_back("0123456789abcdef"[digit]);
      }
      return text;
    }
    case ValueKind::kBool: return value.bits != 0 ? "true" : "false";
    case ValueKind::kFloat: {
      const auto f = std::bit_cast<float>(static_cast<std::uint32_t>(value.bits));
      return hex_float(f) + " (" + shortest_decimal(f) + ")";
    }
    case ValueKind::kDouble: {
      const auto d = std::bit_cast<double>(value.bits);
      return hex_float(d) + " (" + shortest_decimal(d) + ")";
    }
    case ValueKind::kText: return value.text;
  }
  return {};
}

// Parts come in the order building, vertex, object, one space apart. An empty place gives an empty
// string, so its step's line starts with two spaces.
std::string place_text(const TracePlace& place) {
  std::string text;
  if (place.building) text.append("building ").append(std::to_string(*place.building));
  if (place.vertex_x && place.vertex_y) {
    if (!text.empty()) text.push_back(' ');
    text.append("vertex ")
        .append(std::to_string(*place.vertex_x))
        .append(",")
        .append(std::to_string(*place.vertex_y));
  }
  if (place.object) {
    if (!text.empty()) text.push_back(' ');
    text.append("object ").append(std::to_string(*place.object));
  }
  return text;
}

std::string trace_text_line(const TraceStep& step) {
  std::string out = place_text(step.place);
  out.append("  ").append(printable(step.name)).append(": ");
  if (!step.function.empty()) {
    out.append(printable(step.function)).append("(");
    append_values(out, step.inputs, ", ");
    out.append(")");
  } else {
    append_values(out, step.inputs, " ");
  }
  if (!step.results.empty()) {
    // The arrow is written only when something comes before the results. A step with results alone
    // reads "name: passed=true".
    if (!step.inputs.empty() || !step.function.empty()) out.append(" -> ");
    append_values(out, step.results, ", ");
  }
  out.push_back('\n');
  return out;
}

std::string trace_text(const std::vector<TraceStep>& steps) {
  std::string out;
  for (const TraceStep& step : steps) out.append(trace_text_line(step));
  return out;
}

}  // namespace ostrevane::explain
