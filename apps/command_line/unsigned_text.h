// Unsigned numbers as the tools take them on the command line, read strictly.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ostrevane::command_line {

// A 64-bit unsigned number written as decimal digits (leading zeros allowed and still decimal:
// "010" is 10) or as "0x" or "0X" followed by hexadecimal digits. Nothing for any other text:
// empty, a sign, spaces, "0x" alone, any other character, or a value above 2^64 - 1.
std::optional<std::uint64_t> parse_unsigned_64(std::string_view text);

}  // namespace ostrevane::command_line
