/*
 * Hexadecimal and quoting helpers built on std::to_chars. The private hex does the digit
 * conversion, case and padding shared by both public hex functions, and quoted uses it for control
 * characters.
 */
#include "dat/strings.h"

#include <charconv>

namespace ostrevane::dat {

namespace {

std::string hex(std::uint64_t value, std::size_t width, bool upper) {
  // Sixteen characters hold any 64-bit value in base 16, so to_chars always has room.
  char digits[16];
  auto result = std::to_chars(digits, digits + sizeof digits, value, 16);
  std::string out(digits, result.ptr);
  if (upper) {
    for (char& c : out) {
      if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    }
  }
  if (out.size() < width) out.insert(0, width - out.size(), '0');
  return out;
}

}  // namespace

std::string hex_upper(std::uint64_t value, std::size_t width) { return hex(value, width, true); }

std::string hex_lower(std::uint64_t value) { return hex(value, 0, false); }

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\\u{" + hex(static_cast<unsigned char>(c), 0, false) + "}";
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace ostrevane::dat
