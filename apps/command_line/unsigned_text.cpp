#include "command_line/unsigned_text.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace ostrevane::command_line {

std::optional<std::uint64_t> parse_unsigned_64(std::string_view text) {
  int base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
    base = 16;
  }
  // Digits only: from_chars alone would take a leading '-' for some types and stop at the
  // first other character.
  const auto is_digit = [base](char c) {
    return (c >= '0' && c <= '9') ||
           (base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
  };
  if (text.empty() || !std::ranges::all_of(text, is_digit)) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace ostrevane::command_line
