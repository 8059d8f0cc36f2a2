/*
 * Writes a TraceStep as one compact JSON line and reads such lines back, checking every member it
 * takes. Writing goes through value_json and values_json: a float keeps its exact bits and also
 * gets hexadecimal-float and shortest-decimal forms. Reading goes through parse_trace_line. It
 * bounds the line's length and nesting before the JSON parser runs, then checks names with
 * name_member, indices with index_of and values with read_value and bits_of. parse_trace splits a
 * whole text into lines and stops at the first line that fails, returning its line number counted
 * from 1.
 */
#include "explain/trace_json.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "explain/float_text.h"

namespace ostrevane::explain {
namespace {

// Members in the order a person reads them: where, which step, then its values.
using json = nlohmann::ordered_json;

// The "u64" after the switch is reached only by a value outside the five enumerators.
std::string_view type_name(ValueKind kind) {
  switch (kind) {
    case ValueKind::kUnsigned: return "u64";
    case ValueKind::kBool: return "bool";
    case ValueKind::kFloat: return "f32";
    case ValueKind::kDouble: return "f64";
    case ValueKind::kText: return "text";
  }
  return "u64";
}

// Reverses type_name by trying each of the five kinds in turn. A name that matches none gives
// nullopt, which read_value reports as an unknown type.
std::optional<ValueKind> kind_named(std::string_view name) {
  for (const ValueKind kind : {ValueKind::kUnsigned, ValueKind::kBool, ValueKind::kFloat,
                               ValueKind::kDouble, ValueKind::kText}) {
    if (type_name(kind) == name) return kind;
  }
  return std::nullopt;
}

// Writes the low `digits` hexadecimal digits of `bits`, most significant first, keeping leading
// zeros. Bits 0x3fc00000 give "0x3fc00000" with 8 digits and "0x000000003fc00000" with 16. bits_of
// demands exactly this fixed width when reading.
std::string bits_text(std::uint64_t bits, int digits) {
  std::string text = "0x";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
    text.push_back("0123456789abcdef"[(bits >> shift) & 0xF]);
  }
  return text;
}

json value_json(const TraceValue& value) {
  json out = {{"name", value.name}, {"type", type_name(value.kind)}};
  switch (value.kind) {
    case ValueKind::kUnsigned: out["value"] = value.bits; break;
    case ValueKind::kBool: out["value"] = value.bits != 0; break;
    case ValueKind::kFloat: {
      // A float's bits sit in the low 32 bits of `bits`; the cast drops the upper half before the
      // bits are reinterpreted.
      const auto f = std::bit_cast<float>(static_cast<std::uint32_t>(value.bits));
      out["bits"] = bits_text(value.bits, 8);
      out["hex"] = hex_float(f);
      out["decimal"] = shortest_decimal(f);
      break;
    }
    case ValueKind::kDouble: {
      const auto d = std::bit_cast<double>(value.bits);
      out["bits"] = bits_text(value.bits, 16);
      out["hex"] = hex_float(d);
      out["decimal"] = shortest_decimal(d);
      break;
    }
    case ValueKind::kText: out["value"] = value.text; break;
  }
  return out;
}

json values_json(const std::vector<TraceValue>& values) {
  json list = json::array();
  for (const TraceValue& value : values) list.push_back(value_json(value));
  return list;
}

// The deepest nesting of arrays and objects in the line, strings skipped; stops counting past
// `limit`. The parser is not asked to hold deeper documents than it must.
std::size_t nesting_depth(std::string_view line, std::size_t limit) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (in_string) {
      // A backslash inside a string skips the character after it, so an escaped quote does not end
      // the string.
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) deepest = depth;
      // Counting stops at the first level past the limit. With a limit of 8, the ninth nested
      // opening bracket returns 9 at once, and parse_trace_line rejects the line.
      if (deepest > limit) return deepest;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

// A missing optional member reads as an empty string, so a step without "function" reads like one
// with an empty "function". The length limit is counted in bytes, not characters.
[[nodiscard]] std::expected<std::string, std::string> name_member(const json& object,
                                                                  const char* key, bool required) {
  const auto it = object.find(key);
  if (it == object.end()) {
    if (required) return std::unexpected(std::string("no \"") + key + "\"");
    return std::string();
  }
  if (!it->is_string()) return std::unexpected(std::string("\"") + key + "\" is not a string");
  const auto& text = it->get_ref<const std::string&>();
  if (text.size() > kMaxNameLength) {
    return std::unexpected(std::string("\"") + key + "\" is longer than " +
                           std::to_string(kMaxNameLength) + " bytes");
  }
  return text;
}

[[nodiscard]] std::expected<std::uint32_t, std::string> index_of(const json& value,
                                                                 const char* what) {
  // Only numbers the parser holds as unsigned integers pass. A negative number, a float such as
  // 3.0, or anything above 4294967295 is rejected.
  if (!value.is_number_unsigned() || value.get<std::uint64_t>() > 0xFFFFFFFFu) {
    return std::unexpected(std::string(what) + " is not an integer from 0 to 4294967295");
  }
  return static_cast<std::uint32_t>(value.get<std::uint64_t>());
}

[[nodiscard]] std::expected<std::uint64_t, std::string> bits_of(const json& value,
                                                                std::size_t digits) {
  const std::string expected_form =
      "\"bits\" is not \"0x\" and " + std::to_string(digits) + " hexadecimal digits";
  if (!value.is_string()) return std::unexpected(expected_form);
  const auto& text = value.get_ref<const std::string&>();
  // The text must be the prefix and exactly `digits` digits: 10 characters for an f32, 18 for an
  // f64.
  if (text.size() != digits + 2 || text[0] != '0' || text[1] != 'x') {
    return std::unexpected(expected_form);
  }
  std::uint64_t bits = 0;
  const char* first = text.data() + 2;
  const char* last = text.data() + text.size();
  // from_chars takes no sign or prefix here: every one of the digits must be a digit
  for (const char* p = first; p != last; ++p) {
    const bool digit =
        (*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f') || (*p >= 'A' && *p <= 'F');
    if (!digit) return std::unexpected(expected_form);
  }
  // By this point every character is a hexadecimal digit and there are at most 16 of them, so the
  // whole text fits in 64 bits.
  std::from_chars(first, last, bits, 16);
  return bits;
}

// Name and type are required. Error messages carry the value's name, and read_values adds the
// list's key in front, for example: inputs: value "x": no "bits".
[[nodiscard]] std::expected<TraceValue, std::string> read_value(const json& item) {
  if (!item.is_object()) return std::unexpected(std::string("a value is not an object"));
  auto name = name_member(item, "name", true);
  if (!name) return std::unexpected(name.error());
  auto type = name_member(item, "type", true);
  if (!type) return std::unexpected("value \"" + *name + "\": " + type.error());
  const auto kind = kind_named(*type);
  if (!kind) return std::unexpected("value \"" + *name + "\": unknown type \"" + *type + "\"");
  // The value starts with zero bits and empty text, and each branch below fills only the field its
  // kind uses.
  TraceValue value{.name = std::move(*name), .kind = *kind, .bits = 0, .text = {}};
  const auto fail = [&value](std::string message) {
    return std::unexpected("value \"" + value.name + "\": " + std::move(message));
  };
  // A float or double is read from "bits" alone; any "value" member on it is not looked at.
  if (*kind == ValueKind::kFloat || *kind == ValueKind::kDouble) {
    const auto it = item.find("bits");
    if (it == item.end()) return fail("no \"bits\"");
    auto bits = bits_of(*it, *kind == ValueKind::kFloat ? 8 : 16);
    if (!bits) return fail(bits.error());
    value.bits = *bits;
    return value;
  }
  const auto it = item.find("value");
  if (it == item.end()) return fail("no \"value\"");
  switch (*kind) {
    case ValueKind::kUnsigned:
      if (!it->is_number_unsigned()) return fail("\"value\" is not an unsigned integer");
      value.bits = it->get<std::uint64_t>();
      break;
    case ValueKind::kBool:
      if (!it->is_boolean()) return fail("\"value\" is not true or false");
      value.bits = it->get<bool>() ? 1 : 0;
      break;
    // Only kText reaches this branch, because float and double returned above.
    default:
      if (!it->is_string()) return fail("\"value\" is not a string");
      value.text = it->get<std::string>();
      break;
  }
  return value;
}

[[nodiscard]] std::expected<std::vector<TraceValue>, std::string> read_values(const json& step,
                                                                              const char* key) {
  std::vector<TraceValue> values;
  const auto it = step.find(key);
  // A step without the key reads as having no values of that list.
  if (it == step.end()) return values;
  if (!it->is_array()) return std::unexpected(std::string("\"") + key + "\" is not an array");
  // The count limit is checked before the reserve, so no more than 64 values are ever reserved.
  if (it->size() > kMaxStepValues) {
    return std::unexpected(std::string("\"") + key + "\" holds more than " +
                           std::to_string(kMaxStepValues) + " values");
  }
  values.reserve(it->size());
  for (const json& item : *it) {
    auto value = read_value(item);
    if (!value) return std::unexpected(std::string(key) + ": " + value.error());
    values.push_back(std::move(*value));
  }
  return values;
}

}  // namespace

// Members are written in insertion order: building, vertex, object, step, function, inputs,
// results. The vertex is written only when both coordinates are present. Inputs and results are
// always written, as empty arrays if need be.
std::string trace_json_line(const TraceStep& step) {
  json out = json::object();
  if (step.place.building) out["building"] = *step.place.building;
  if (step.place.vertex_x && step.place.vertex_y) {
    out["vertex"] = {*step.place.vertex_x, *step.place.vertex_y};
  }
  if (step.place.object) out["object"] = *step.place.object;
  out["step"] = step.name;
  if (!step.function.empty()) out["function"] = step.function;
  out["inputs"] = values_json(step.inputs);
  out["results"] = values_json(step.results);
  // Compact output on one line with no line feed. Invalid UTF-8 is replaced instead of throwing.
  return out.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::expected<TraceStep, std::string> parse_trace_line(std::string_view line) {
  if (line.size() > kMaxTraceLineLength) {
    return std::unexpected("longer than " + std::to_string(kMaxTraceLineLength) + " bytes");
  }
  // Both bounds are checked before parsing, so the parser never holds a line longer than 64 KiB or
  // nested deeper than 8 levels.
  if (nesting_depth(line, kMaxLineDepth) > kMaxLineDepth) {
    return std::unexpected("nested deeper than " + std::to_string(kMaxLineDepth) + " levels");
  }
  const json step = json::parse(line, nullptr, false);
  if (step.is_discarded()) return std::unexpected(std::string("not JSON"));
  if (!step.is_object()) return std::unexpected(std::string("not a JSON object"));

  TraceStep out;
  auto name = name_member(step, "step", true);
  if (!name) return std::unexpected(name.error());
  // An empty step name is rejected, while an empty or missing function is accepted. Members not
  // named in this function are ignored.
  if (name->empty()) return std::unexpected(std::string("\"step\" is empty"));
  out.name = std::move(*name);
  auto function = name_member(step, "function", false);
  if (!function) return std::unexpected(function.error());
  out.function = std::move(*function);

  if (const auto it = step.find("building"); it != step.end()) {
    auto building = index_of(*it, "\"building\"");
    if (!building) return std::unexpected(building.error());
    out.place.building = *building;
  }
  if (const auto it = step.find("vertex"); it != step.end()) {
    // A vertex must be an array of exactly two indices. Only one of the two is accepted as a
    // missing vertex.
    if (!it->is_array() || it->size() != 2) {
      return std::unexpected(std::string("\"vertex\" is not a pair [x, y]"));
    }
    auto x = index_of((*it)[0], "the vertex's x");
    if (!x) return std::unexpected(x.error());
    auto y = index_of((*it)[1], "the vertex's y");
    if (!y) return std::unexpected(y.error());
    out.place.vertex_x = *x;
    out.place.vertex_y = *y;
  }
  if (const auto it = step.find("object"); it != step.end()) {
    auto object = index_of(*it, "\"object\"");
    if (!object) return std::unexpected(object.error());
    out.place.object = *object;
  }
  auto inputs = read_values(step, "inputs");
  if (!inputs) return std::unexpected(inputs.error());
  out.inputs = std::move(*inputs);
  auto results = read_values(step, "results");
  if (!results) return std::unexpected(results.error());
  out.results = std::move(*results);
  return out;
}

std::expected<std::vector<TraceStep>, TraceReadError> parse_trace(std::string_view text) {
  std::vector<TraceStep> steps;
  std::size_t number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // Without a further line feed the rest is the last line, and the text becomes empty. A
    // trailing line feed also leaves the text empty, so no extra line is counted.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty()) continue;
    auto step = parse_trace_line(line);
    if (!step) return std::unexpected(TraceReadError{number, std::move(step).error()});
    steps.push_back(std::move(*step));
  }
  return steps;
}

}  // namespace ostrevane::explain
