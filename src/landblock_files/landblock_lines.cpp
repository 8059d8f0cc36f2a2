#include "landblock_files/landblock_lines.h"

// clang-format off: the floating-point settings hold from here on, so they come first.
#include "portable_maths/strict_floating_point.h"
// clang-format on

#include "landblock_files/placement_line.h"

namespace ostrevane::landblock_files {

void format_landblock_lines(LandblockLines& lines, std::uint16_t id,
                            std::span<const scenery::Placement> placements, FloatForm form) {
  lines.id = id;
  lines.count = static_cast<std::uint32_t>(placements.size());
  lines.text.clear();
  lines.text.reserve(placements.size() * kMaxPlacementLineLength);
  for (const scenery::Placement& placement : placements) {
    append_placement_line(lines.text, placement, form);
    lines.text.push_back('\n');
  }
}

LandblockLines landblock_lines(std::uint16_t id, std::span<const scenery::Placement> placements,
                               FloatForm form) {
  // Formatted into a scratch buffer with room for the longest lines, kept by the thread from one
  // landblock to the next, then copied into one of exactly its size: both runs' lines stay in
  // memory until they are written.
  thread_local LandblockLines scratch;
  format_landblock_lines(scratch, id, placements, form);
  LandblockLines lines;
  lines.id = id;
  lines.count = scratch.count;
  lines.text.assign(scratch.text);
  return lines;
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace ostrevane::landblock_files
