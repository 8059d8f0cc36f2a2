// Exact differences of the numbers a placement line holds, computed on their decimal text: a
// float's six decimals are what the line says, and the difference of two of them is exact.
#pragma once

#include <string>
#include <string_view>

namespace ostrevane::diff {

// b − a for two numbers of the form -?digits or -?digits.decimals, optionally followed by an
// exponent e±digits (as the shortest form of a float may be written; each at most a few hundred
// digits), written with as many decimals as the longer of the two has once the exponents are
// applied, "-" when negative and never as negative zero: ("20.428402", "20.428412") gives
// "0.000010", ("3", "1") gives "-2", ("0", "1e-07") gives "0.0000001".
// Text of any other form yields an empty string.
std::string decimal_difference(std::string_view a, std::string_view b);

}  // namespace ostrevane::diff
