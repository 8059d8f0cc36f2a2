// The map over any bake files: the input is this bake's landblock file and, after the first NUL
// byte, the other bake's; its first bytes also give the landblock's heights, road cells and a
// building. Reading and comparing the lines, then drawing them, must hold for any bytes:
// - every placement line of this side is drawn once, as an element of class "placement", and
//   each of the other side's lines that this side lacks once as an "other-placement";
// - identical files are no drift, and a landblock whose files differ is;
// - the document is whole and its text holds no byte XML forbids.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/allocation_bound.h"
#include "map/map_area.h"
#include "map/map_svg.h"

namespace {

namespace map = ostrevane::map;

std::size_t occurrences(std::string_view text, std::string_view needle) {
  std::size_t count = 0;
  for (std::size_t at = text.find(needle); at != std::string_view::npos;
       at = text.find(needle, at + 1)) {
    ++count;
  }
  return count;
}

// Heights, road cells and one footprint from the input's first bytes, as they come: NaN,
// infinities and inverted rectangles included.
void ground_from(const std::uint8_t* data, std::size_t size, map::MapLandblock& landblock) {
  ostrevane::scenery::VertexHeights heights{};
  if (size >= sizeof heights) {
    std::memcpy(heights.data(), data, sizeof heights);
    landblock.heights = heights;
  }
  if (size >= sizeof landblock.road_cells) {
    std::memcpy(&landblock.road_cells, data, sizeof landblock.road_cells);
  }
  if (size >= 16) {
    ostrevane::scenery::Footprint footprint;
    std::memcpy(&footprint, data, 16);
    landblock.buildings.push_back(footprint);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ostrevane::fuzz::AllocationBound bound(size);
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  const std::optional<std::string> here(std::string(input.substr(0, nul)));
  const std::optional<std::string> there =
      nul == std::string_view::npos
          ? std::nullopt
          : std::optional<std::string>(std::string(input.substr(nul + 1)));

  map::MapArea area;
  area.rectangle = {0xA9B4, 0xA9B4};
  area.compared = true;
  map::MapLandblock& landblock = area.landblocks.emplace_back();
  landblock.id = 0xA9B4;
  ground_from(data, size, landblock);
  map::read_landblock_lines(landblock, here, there, true, false);

  // Every line is drawn or counted as malformed; a last line without its line feed counts too.
  const std::size_t lines =
      here->empty() ? 0
                    : static_cast<std::size_t>(std::count(here->begin(), here->end(), '\n')) +
                          (here->back() != '\n' ? 1 : 0);
  if (landblock.placements.size() + landblock.malformed_lines != lines) std::abort();
  const bool same = there && *here == *there;
  if (same != (landblock.drift == map::LandblockDrift::kNone)) std::abort();
  if (!there && landblock.drift != map::LandblockDrift::kMissingThere) std::abort();

  const std::string svg = map::render_map_svg(area, {"fuzz", std::string("other")});
  if (!svg.ends_with("</svg>\n")) std::abort();
  if (occurrences(svg, "<path class=\"placement ") != landblock.placements.size()) std::abort();
  // The legend's sample of an other-placement has no title.
  if (occurrences(svg, "<title>only in the other bake: ") != landblock.other_placements.size()) {
    std::abort();
  }
  for (const char c : svg) {
    if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t' && c != '\r') std::abort();
  }
  return 0;
}
