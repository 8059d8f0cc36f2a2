// Landblock lines made from literal lines, for the tests of what handles them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bake/landblock_lines.h"
#include "bake/ring_bake.h"

namespace ostrevane::bake::testing {

inline LandblockLines lines_of(std::uint16_t id, const std::vector<std::string>& lines) {
  LandblockLines result{id, {}, static_cast<std::uint32_t>(lines.size())};
  for (const std::string& line : lines) result.text.append(line).push_back('\n');
  return result;
}

// Landblocks 0xA9B4 and 0xA9B5 with the lines given.
inline RingLines two_landblocks(const std::vector<std::string>& a,
                                const std::vector<std::string>& b) {
  return {lines_of(0xA9B4, a), lines_of(0xA9B5, b)};
}

}  // namespace ostrevane::bake::testing
