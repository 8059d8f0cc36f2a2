// Landblock lines made from literal lines, for the tests of what handles them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "landblock_files/landblock_lines.h"
#include "scenery-bake-determinism/ring_run.h"

namespace ostrevane::determinism_tool::testing {

inline landblock_files::LandblockLines lines_of(std::uint16_t id,
                                                const std::vector<std::string>& lines) {
  landblock_files::LandblockLines result{id, {}, static_cast<std::uint32_t>(lines.size())};
  for (const std::string& line : lines) result.text.append(line).push_back('\n');
  return result;
}

// Landblocks 0xA9B4 and 0xA9B5 with the lines given.
inline RunLines two_landblocks(const std::vector<std::string>& a,
                               const std::vector<std::string>& b) {
  return {lines_of(0xA9B4, a), lines_of(0xA9B5, b)};
}

}  // namespace ostrevane::determinism_tool::testing
