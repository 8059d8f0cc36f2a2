// ostrevane-scenery map: draws an area's terrain, roads, buildings and placements as an SVG,
// baking the area itself or drawing a bake directory, and marks where another bake differs.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>

#include "error_chain/error_chain.h"
#include "map/map_svg.h"
#include "ostrevane-scenery/bake_command.h"

namespace ostrevane::scenery_tool {

struct MapOptions {
  ArchiveOptions archives;
  std::optional<area::Rectangle> rectangle;  // none: area::kRing
  bool all = false;  // the rectangle around every landblock that has terrain
  map::MapScales scales;
  std::optional<std::string> bake_dir;
  std::optional<std::string> diff_dir;
  std::string out_file;  // FILE.png: a PNG picture; anything else: the SVG
  std::size_t jobs = 1;
  scenery::MathsChoice maths = scenery::MathsChoice::kSystem;
};

[[nodiscard]] std::expected<void, error_chain::ErrorChain> run_map(const MapOptions& options,
                                                                   const Context& context);

}  // namespace ostrevane::scenery_tool
