// A JSON document written piece by piece: objects, arrays and values in the order they are
// given, indented by two spaces or on one line. Numbers are written here so that a float prints
// as the shortest text that reads back to the same float (0.1f is "0.1", not the double nearest
// to it); NaN and the infinities, which JSON has no numbers for, are the strings "NaN", "inf"
// and "-inf". Strings are escaped by nlohmann/json, any invalid UTF-8 replaced by U+FFFD.
//
// The text goes to a sink in pieces of about kChunkSize bytes, so a document far larger than
// the record it shows never needs to be held whole.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrevane::inspect {

enum class JsonLayout {
  kIndented,  // one member or element per line, two spaces per level
  kCompact,   // one line, no spaces
};

// Receives the document's text in order.
using JsonSink = std::function<void(std::string_view)>;

class JsonWriter {
 public:
  static constexpr std::size_t kChunkSize = 64 * 1024;

  JsonWriter(JsonLayout layout, JsonSink sink);

  // Containers; each begin is matched by its end (checked by assertions).
  void begin_object();
  void end_object();
  void begin_array();
  void end_array();

  // The name of the next member of the current object: a plain ASCII name that needs no
  // escaping, such as a field name.
  void key(std::string_view name);

  void null();
  void boolean(bool value);
  void unsigned_integer(std::uint64_t value);
  void signed_integer(std::int64_t value);
  template <std::integral T>
  void integer(T value) {
    if constexpr (std::is_signed_v<T>) {
      signed_integer(value);
    } else {
      unsigned_integer(value);
    }
  }
  void float32(float value);
  void float64(double value);
  void string(std::string_view utf8);
  // A file id as "0x" and eight upper-case hexadecimal digits.
  void file_id(std::uint32_t id);

  // Ends the document with a line break and gives the sink what it has not had yet. Every
  // container must be closed.
  void finish();

 private:
  // Separator and line break before a member or an element.
  void before_value();
  void before_close();
  void newline_and_indent(std::size_t depth);
  void flush_if_full();

  struct Level {
    bool object = false;
    bool empty = true;
  };

  JsonLayout layout_;
  JsonSink sink_;
  std::string buffer_;
  std::vector<Level> levels_;
  bool after_key_ = false;
};

}  // namespace ostrevane::inspect
