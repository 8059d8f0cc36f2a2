// The map drawn: a self-contained SVG (no scripts, no external references), north up, one
// landblock 192 units of the picture's user space.
//
// A detailed map shades each terrain vertex by its height on one colour ramp over the area's
// heights, fills the road cells, outlines the buildings' footprints, and draws every placement
// as a small triangle at its position, turned by its heading, sized by its scale and coloured by
// its model's kind; each is an element of class "placement" whose <title> is its line, so that a
// browser shows the line when the pointer rests on it. A landblock grid with ids, a scale bar and
// a legend go around it. An overview shades each landblock by its number of placements instead.
// Compared with another bake, drifted landblocks are framed, placements this bake alone holds are
// outlined, and those the other bake alone holds are drawn hollow (class "other-placement").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "area/area.h"
#include "map/map_area.h"

namespace ostrevane::map {

// Where things are in the picture, in its user units.
struct MapLayout {
  area::Rectangle rectangle;
  double text_scale = 1.0;  // sizes of texts, margins and strokes relative to a 13 × 13 map
  double left = 0.0;        // the area's north-west corner
  double top = 0.0;
  double map_width = 0.0;  // the area's landblocks
  double map_height = 0.0;
  double width = 0.0;  // the whole picture
  double height = 0.0;
  double display_scale = 1.0;  // the picture's width and height attributes over its user units

  // The picture point of a landblock-local position (x east, y north, 0 to 192).
  std::pair<double, double> point(std::uint16_t landblock, double x, double y) const;
};

MapLayout map_layout(const area::Rectangle& rectangle);

// The texts of the heading.
struct MapCaption {
  std::string bake;                          // where the placements came from
  std::optional<std::string> compared_with;  // the other bake
};

// Colour scales fixed by the user, so that two maps compare; what is not fixed spans the map's
// own values (heights from its lowest to its highest, placements from 0 to its densest
// landblock). Values beyond a fixed scale take its end colours.
struct MapScales {
  std::optional<std::pair<double, double>> heights;  // low, high
  std::optional<std::uint64_t> density_max;          // placements per landblock at the dark end
};

std::string render_map_svg(const MapArea& map, const MapCaption& caption,
                           const MapScales& scales = {});

}  // namespace ostrevane::map
