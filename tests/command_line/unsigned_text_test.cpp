/*
 * parse_unsigned_64 takes a whole string as a decimal or 0x/0X hexadecimal number up to 2^64 - 1
 * and gives nullopt for anything else.
 */
#include "command_line/unsigned_text.h"

#include <gtest/gtest.h>

namespace ostrevane::command_line {
namespace {

TEST(UnsignedText, AcceptsDecimalAndHexadecimal) {
  // The largest cases, twenty decimal digits and sixteen hex F's, are 2^64 - 1; leading zeros are
  // accepted in either base, even beyond sixteen hex digits.
  const struct {
    const char* text;
    std::uint64_t value;
  } cases[] = {
      {"0", 0},
      {"42", 42},
      {"010", 10},  // a leading zero is still decimal
      {"0000", 0},
      {"0x10", 16},
      {"0X1f", 31},
      {"0xABCdef", 0xABCDEF},
      {"0x0000000000000000001", 1},
      {"18446744073709551615", 0xFFFFFFFFFFFFFFFFull},
      {"0xFFFFFFFFFFFFFFFF", 0xFFFFFFFFFFFFFFFFull},
      {"374445055488", 0x0057'2EAA'1E00ull},  // the demo world's own seed
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_unsigned_64(c.text), c.value) << c.text;
  }
}

TEST(UnsignedText, RejectsEverythingElse) {
  // Refused: signs, spaces, a prefix with no digits, x without the 0, trailing letters, exponents,
  // decimals, one past 2^64 - 1 in either base, and the 0b and 0o prefixes.
  for (const char* text : {"",
                           "-1",
                           "+1",
                           " 1",
                           "1 ",
                           "0x",
                           "0X",
                           "x10",
                           "1x10",
                           "0x-1",
                           "0x+1",
                           "12a",
                           "0xG",
                           "1e3",
                           "1.0",
                           "18446744073709551616",
                           "99999999999999999999999",
                           "0x10000000000000000",
                           "0b101",
                           "0o17"}) {
    EXPECT_EQ(parse_unsigned_64(text), std::nullopt) << "'" << text << "'";
  }
}

}  // namespace
}  // namespace ostrevane::command_line
