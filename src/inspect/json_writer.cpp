/*
 * Implements the streaming JSON writer. Every value call first runs before_value, which supplies
 * the comma and line break unless a key has just been written, then appends to buffer_. The
 * levels_ stack records, for each open container, whether it is an object and whether anything has
 * been written in it yet. Closing pops that level and puts the bracket on its own line only if the
 * container has entries, so empty containers stay {} and []. After each complete value or closed
 * container, a buffer at kChunkSize or more goes to the sink; finish sends the rest.
 */
#include "inspect/json_writer.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "dat/strings.h"

namespace ostrevane::inspect {

namespace {

// The shortest text that reads back to `value` (std::to_chars without a precision, on the
// value's own type), or the strings JSON needs for what is not a number.
template <class Float>
std::string float_text(Float value) {
  // NaN and the infinities are checked before to_chars, which would write them as bare words that
  // are not valid JSON.
  if (std::isnan(value)) return "\"NaN\"";
  if (std::isinf(value)) return value < 0 ? "\"-inf\"" : "\"inf\"";
  // 64 characters is more than the shortest round-trip form of a float or double needs, which the
  // assertion below relies on.
  char digits[64];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  assert(error == std::errc());
  return std::string(digits, end);
}

}  // namespace

JsonWriter::JsonWriter(JsonLayout layout, JsonSink sink)
    : layout_(layout), sink_(std::move(sink)) {}

void JsonWriter::newline_and_indent(std::size_t depth) {
  if (layout_ == JsonLayout::kCompact) return;
  buffer_ += '\n';
  buffer_.append(depth * 2, ' ');
}

void JsonWriter::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  // A value at top level, outside any container, gets no separator.
  if (levels_.empty()) return;
  Level& level = levels_.back();
  assert(!level.object);  // an object's members start with key()
  // Every element but the first is preceded by a comma. Marking the level non-empty also tells
  // before_close to put the closing bracket on its own line.
  if (!level.empty) buffer_ += ',';
  level.empty = false;
  // Elements sit one step deeper than their container; inside one open array an element gets two
  // spaces.
  newline_and_indent(levels_.size());
}

void JsonWriter::before_close() {
  assert(!levels_.empty() && !after_key_);
  // Emptiness is read before the pop, and the bracket is indented at the parent's depth; a closed
  // top-level object puts its brace in column 0.
  const bool empty = levels_.back().empty;
  levels_.pop_back();
  if (!empty) newline_and_indent(levels_.size());
}

void JsonWriter::flush_if_full() {
  // The size is checked only after a complete value, so a chunk may pass kChunkSize by that
  // value's text, and keys never cause a flush.
  if (buffer_.size() < kChunkSize) return;
  sink_(buffer_);
  buffer_.clear();
}

void JsonWriter::begin_object() {
  before_value();
  buffer_ += '{';
  levels_.push_back({.object = true});
}

void JsonWriter::end_object() {
  assert(levels_.back().object);
  before_close();
  buffer_ += '}';
  flush_if_full();
}

void JsonWriter::begin_array() {
  before_value();
  buffer_ += '[';
  levels_.push_back({.object = false});
}

void JsonWriter::end_array() {
  assert(!levels_.back().object);
  before_close();
  buffer_ += ']';
  flush_if_full();
}

void JsonWriter::key(std::string_view name) {
  assert(!levels_.empty() && levels_.back().object && !after_key_);
  Level& level = levels_.back();
  if (!level.empty) buffer_ += ',';
  level.empty = false;
  newline_and_indent(levels_.size());
  // The name is appended unescaped, and indented layout adds a space after the colon.
  buffer_.append("\"").append(name).append(layout_ == JsonLayout::kCompact ? "\":" : "\": ");
  // after_key_ makes the following value skip its separator and line break, so the value stays on
  // the key's line.
  after_key_ = true;
}

void JsonWriter::null() {
  before_value();
  buffer_ += "null";
  flush_if_full();
}

void JsonWriter::boolean(bool value) {
  before_value();
  buffer_ += value ? "true" : "false";
  flush_if_full();
}

void JsonWriter::unsigned_integer(std::uint64_t value) {
  before_value();
  buffer_ += std::to_string(value);
  flush_if_full();
}

void JsonWriter::signed_integer(std::int64_t value) {
  before_value();
  buffer_ += std::to_string(value);
  flush_if_full();
}

void JsonWriter::float32(float value) {
  before_value();
  buffer_ += float_text(value);
  flush_if_full();
}

void JsonWriter::float64(double value) {
  before_value();
  buffer_ += float_text(value);
  flush_if_full();
}

void JsonWriter::string(std::string_view utf8) {
  before_value();
  buffer_ += nlohmann::json(std::string(utf8))
                 .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  flush_if_full();
}

void JsonWriter::file_id(std::uint32_t id) {
  before_value();
  // hex_upper pads to eight digits, so id 0x1A is written as "0x0000001A".
  buffer_.append("\"0x").append(dat::hex_upper(id, 8)).append("\"");
  flush_if_full();
}

void JsonWriter::finish() {
  assert(levels_.empty() && !after_key_);
  // finish always calls the sink, even when the buffer holds only this final line break.
  buffer_ += '\n';
  sink_(buffer_);
  buffer_.clear();
}

}  // namespace ostrevane::inspect
