#include "diff/decimal.h"

#include <gtest/gtest.h>

namespace ostrevane::diff {
namespace {

TEST(DecimalDifference, IsExactInTheValuesOwnDecimals) {
  const struct {
    const char* a;
    const char* b;
    const char* b_minus_a;
  } cases[] = {
      {"20.428402", "20.428412", "0.000010"},   // one digit changed
      {"20.428412", "20.428402", "-0.000010"},  // the other way
      {"0.999999", "1.000000", "0.000001"},     // borrow across the point
      {"99.999999", "100.000000", "0.000001"},  // borrow into a new integer digit
      {"-0.000001", "0.000001", "0.000002"},    // across zero
      {"0.000001", "-0.000001", "-0.000002"},
      {"-250.118576", "-250.118577", "-0.000001"},
      {"-0.000000", "0.000000", "0.000000"},  // the two zeros the lines can hold
      {"5.500000", "5.500000", "0.000000"},
      {"-340282346638528859811704183484516925440.000000",  // the largest floats, both signs
       "340282346638528859811704183484516925440.000000",
       "680564693277057719623408366969033850880.000000"},
      {"3", "1", "-2"},  // the integer members
      {"0", "4294967295", "4294967295"},
      {"4294967295", "0", "-4294967295"},
      {"7", "7", "0"},
      // The shortest forms of floats, exponents included.
      {"21.25", "21.250002", "0.000002"},
      {"0", "1e-07", "0.0000001"},
      {"-1.5e-05", "0", "0.000015"},
      {"1e+20", "1.0000000200408773e+20", "2004087730000"},
      {"1e5", "100000.5", "0.5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decimal_difference(c.a, c.b), c.b_minus_a) << c.a << " " << c.b;
  }
}

TEST(DecimalDifference, OtherTextGivesNothing) {
  for (const char* text :
       {"", "-", "NaN", "inf", "1.", ".5", "1e", "1e+", "1e5000", "e5", "+1", "1.2.3", "0x1A"}) {
    EXPECT_EQ(decimal_difference(text, "1.000000"), "") << text;
    EXPECT_EQ(decimal_difference("1.000000", text), "") << text;
  }
}

}  // namespace
}  // namespace ostrevane::diff
