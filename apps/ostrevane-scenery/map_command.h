// ostrevane-scenery map: draws an area's terrain, roads, buildings and placements as an SVG,
// baking the area itself or drawing a bake directory, and marks where another bake differs.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>

#include "map/map_svg.h"
#include "ostrevane-scenery/bake_command.h"
#include "tools/tool_error.h"

namespace ostrevane::scenery_tool {

struct MapOptions {
  ArchiveOptions archives;
  std::optional<area::Rectangle> rectangle;  // none: the determinism tool's ring
  bool all = false;  // the rectangle around every landblock that has terrain
  map::MapScales scales;
  std::optional<std::string> bake_dir;
  std::optional<std::string> diff_dir;
  std::string out_file;  // FILE.png: a PNG picture; anything else: the SVG
  std::size_t jobs = 1;
  std::string maths = "system";  // or "portable"
};

std::expected<void, tools::ToolError> run_map(const MapOptions& options, const Context& context);

}  // namespace ostrevane::scenery_tool
