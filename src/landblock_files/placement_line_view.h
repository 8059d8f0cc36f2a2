// A placement line read back: each of its twelve members as the text the bake wrote (six
// decimals for a float, never passed through a float) and as its value. A line that is not of
// the exact form placement_line writes is malformed: comparisons and maps read what a bake could
// have written, and nothing else.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace ostrevane::landblock_files {

// "obj_id": "0x" and eight upper-case hexadecimal digits, in double quotes.
struct LineId {
  std::string_view text;  // without the quotes: "0x0000001A"
  std::uint32_t value = 0;
};

// x, y, z, qw, qx, qy, qz, scale: -?digits.dddddd (at most 39 integer digits, no leading zero),
// or, as a bake with exact floats writes them, the shortest decimal that reads back to the same
// binary32 ("20.4284", "-0", "1e-07"); NaN, inf or -inf.
struct LineFloat {
  std::string_view text;

  // Whether the text is a number (not NaN or an infinity).
  bool is_finite() const noexcept;
  // The number the text says, nearest as a double; NaN and the infinities as themselves.
  double value() const noexcept;
};

// source_cell_x, source_cell_y, source_obj_idx: a decimal integer below 2^32 without leading
// zeros.
struct LineUnsigned {
  std::string_view text;
  std::uint32_t value = 0;
};

// Views into the line read: valid while the line's text is.
struct PlacementLineView {
  LineId obj_id;
  LineFloat x;
  LineFloat y;
  LineFloat z;
  LineFloat qw;
  LineFloat qx;
  LineFloat qy;
  LineFloat qz;
  LineFloat scale;
  LineUnsigned source_cell_x;
  LineUnsigned source_cell_y;
  LineUnsigned source_obj_idx;
};

inline constexpr std::size_t kPlacementMembers = 12;

enum class MemberKind { kId, kFloat, kUnsigned };

// One member as code that treats them alike sees it (comparing lines member by member).
struct MemberText {
  std::string_view key;  // "obj_id", "x", ...
  MemberKind kind;
  std::string_view text;  // as in the view
};

// The members in the order every line holds them.
std::array<MemberText, kPlacementMembers> members(const PlacementLineView& view);

// Where a line stops being a placement line: its 1-based byte and what is wrong there.
struct LineError {
  std::size_t column = 0;
  std::string message;
};

// Reads a line (without its line feed) as untrusted text. Fails on anything a bake could not
// have written: another member order, spaces, other number forms, a line longer than
// kMaxPlacementLineLength.
[[nodiscard]] std::expected<PlacementLineView, LineError> parse_placement_line(
    std::string_view line);

}  // namespace ostrevane::landblock_files
