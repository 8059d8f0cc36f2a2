// The distance of two float members in units in the last place of binary32: how many binary32
// values lie from one to the other. For a bake that writes every float as the shortest decimal
// that reads back to its binary32 value this is the exact distance of the two placements' bits;
// for six decimals, that of the nearest binary32 values to what the lines say.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ostrevane::diff {

// The binary32 value nearest to a decimal text of the forms a line holds (-?digits, with
// .digits and an exponent e±digits allowed); nothing for other text, NaN, the infinities and
// values beyond the largest binary32.
std::optional<float> read_binary32(std::string_view text);

// Steps from `a` to `b` along the ordered binary32 values, zero's two signs one step apart:
// 0 only for the same bits. Both must be finite.
std::uint64_t ulps_between(float a, float b);

// Both texts read as binary32 and their distance; nothing when either is not a finite number.
std::optional<std::uint64_t> ulps_between(std::string_view a, std::string_view b);

}  // namespace ostrevane::diff
