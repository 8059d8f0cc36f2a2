// A trace as text for a person: one line per step, its place, its name, the maths function it
// called with the arguments, and its results; every float as its exact bits (a hexadecimal
// float) and its shortest decimal.
#pragma once

#include <string>
#include <vector>

#include "explain/trace.h"

namespace ostrevane::explain {

// "0x1.8p+1 (3)" for a float, "0x2a" for the hash named "hash…", "12", "true", "on a road".
// Control characters in texts and names (a trace from elsewhere may hold any) are written \xNN.
std::string value_text(const TraceValue& value);

// "vertex 3,4 object 2", "vertex 3,4", "building 1".
std::string place_text(const TracePlace& place);

// One line, with its line feed:
//   vertex 3,4 object 2  turn: sincosf(x=0x1.8p+0 (1.5)) -> sin=…, cos=…
//   vertex 3,4 object 2  frequency: frequency=… draw=… -> passed=true
std::string trace_text_line(const TraceStep& step);

std::string trace_text(const std::vector<TraceStep>& steps);

}  // namespace ostrevane::explain
