// The placement lines of one landblock, held as the bytes of its file: every line followed by a
// line feed, in one buffer per landblock rather than one allocation per line.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "landblock_files/placement_line.h"
#include "scenery/bake_landblock.h"

namespace ostrevane::landblock_files {

struct LandblockLines {
  std::uint16_t id = 0;
  std::string text;         // the file's bytes
  std::uint32_t count = 0;  // lines in `text`

  friend bool operator==(const LandblockLines&, const LandblockLines&) = default;
};

// The placements' lines, each followed by a line feed, as one landblock's file holds them, their
// floats in `form`. The buffer is allocated at its final size.
LandblockLines landblock_lines(std::uint16_t id, std::span<const scenery::Placement> placements,
                               FloatForm form = FloatForm::kSix);

// The same lines formatted into `lines`, whose buffer keeps its room from one landblock to the
// next: for a caller that is done with each landblock's lines before the next (a bake writing
// its files), where landblock_lines would allocate and copy every landblock's.
void format_landblock_lines(LandblockLines& lines, std::uint16_t id,
                            std::span<const scenery::Placement> placements,
                            FloatForm form = FloatForm::kSix);

// The lines of a file's bytes, without their line feeds (a last line without one counts too).
std::vector<std::string_view> split_lines(std::string_view text);

}  // namespace ostrevane::landblock_files
