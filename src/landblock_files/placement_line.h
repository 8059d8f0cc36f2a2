// One placement as one line of JSON, as a bake's landblock files hold it: twelve members in a
// fixed order, no spaces.
//
//   {"obj_id":"0x01000022","x":20.428402,"y":100.679962,"z":251.578308,"qw":0.593008,
//    "qx":0.000000,"qy":0.000000,"qz":0.805196,"scale":0.783399,"source_cell_x":0,
//    "source_cell_y":5,"source_obj_idx":1}
//
// (one line). placement_line_view.h reads such lines back.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "scenery/bake_landblock.h"

namespace ostrevane::landblock_files {

// How a line writes its eight floats. kSix: six decimals, the form every reader of bake files
// takes, byte-identical to the determinism tool's files. kExact: the shortest decimal text that
// reads back to the same float (std::to_chars), in fixed or exponent form, whichever is shorter,
// a negative zero as -0; every bit of a placement shows in its line.
enum class FloatForm { kSix, kExact };

// "six" or "exact".
std::string_view float_form_name(FloatForm form);

// The line of `placement`, without a line feed.
std::string placement_line(const scenery::Placement& placement, FloatForm form = FloatForm::kSix);

// Appends the line, without a line feed.
void append_placement_line(std::string& out, const scenery::Placement& placement,
                           FloatForm form = FloatForm::kSix);

// No line is longer: eight floats of at most 39 integer digits, a sign and six decimals, three
// integers of at most ten digits, the id and the keys.
inline constexpr std::size_t kMaxPlacementLineLength = 560;

// A float as the lines write it: six decimals rounded from the exact binary value (ties to
// even), zero of either sign as 0.000000, non-finite values as NaN, inf and -inf.
void append_line_float(std::string& out, float value);

// A float in the exact form: the shortest text that reads back to the same value; NaN, inf and
// -inf as in the six-decimal form.
void append_exact_line_float(std::string& out, float value);

}  // namespace ostrevane::landblock_files
