// A placement line read back as the text of its twelve members: the diff compares values exactly
// as a bake wrote them (six decimals), never through a float, and a line that is not of the exact
// form the bake writes is malformed.
#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace ostrevane::diff {

inline constexpr std::size_t kPlacementMembers = 12;

// The member keys, in the order every line holds them.
inline constexpr std::array<std::string_view, kPlacementMembers> kPlacementMemberKeys = {
    "obj_id",
    "x",
    "y",
    "z",
    "qw",
    "qx",
    "qy",
    "qz",
    "scale",
    "source_cell_x",
    "source_cell_y",
    "source_obj_idx"};

enum class MemberKind {
  kId,        // "0x" and eight upper-case hexadecimal digits, in double quotes
  kFloat,     // -?digits.dddddd (at most 39 integer digits, no leading zero), NaN, inf or -inf
  kUnsigned,  // a decimal integer below 2^32 without leading zeros
};

MemberKind placement_member_kind(std::size_t index);

// Views into the line: each member's value as written, the id without its quotes (0x0000001A).
struct PlacementFields {
  std::array<std::string_view, kPlacementMembers> values;
};

// Where a line stops being a placement line: its 1-based byte and what is wrong there.
struct LineError {
  std::size_t column = 0;
  std::string message;
};

// Reads a line (without its line feed) as untrusted text. Fails on anything a bake could not
// have written: another member order, spaces, other number forms, a line longer than
// kMaxPlacementLineLength.
std::expected<PlacementFields, LineError> parse_placement_line(std::string_view line);

// True for a float member that holds a number (not NaN or an infinity).
bool is_finite_number(std::string_view value);

}  // namespace ostrevane::diff
