// Floats written so that nothing of them is lost: the exact bits as a hexadecimal float, and the
// shortest decimal that reads back to the same value.
#pragma once

#include <string>

namespace ostrevane::explain {

// "0x1.8p+1", "-0x0p+0", "inf", "nan": every bit of the value (a NaN's payload excepted).
std::string hex_float(float value);
std::string hex_float(double value);

// The shortest decimal that reads back as the same float (or double): "3", "0.1", "-0", "1e+30".
std::string shortest_decimal(float value);
std::string shortest_decimal(double value);

}  // namespace ostrevane::explain
