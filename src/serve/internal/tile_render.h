// Map tiles drawn from the world. Tile (z, x, y) is 256 pixels a side; at zoom z a landblock is
// 2^z pixels, so that zoom 0 shows the whole world in one tile, north up. Landblock 0xXXYY
// spans columns XX·2^z to (XX + 1)·2^z and, since y grows northwards, rows (255 − YY)·2^z to
// (256 − YY)·2^z of the world's picture.
//
// Overview tiles (zoom 0 to 4) fill each landblock with one colour from its summary: placements
// per landblock, mean terrain height, or, on the drift layer, how far the values of its drifted
// placements moved. Detail tiles (zoom 5 and more) draw the detail of each landblock: terrain
// heights, road cells, building footprints, and every placement as a triangle pointing along
// its heading; compared with another bake, the placements that differ are outlined in red and
// those only the other bake holds drawn in cyan. Every colour scale is fixed (placements from 0
// to kDensityScaleMax, heights over the region's whole height table), so that tiles made at
// different times, and maps of different places, compare.
#pragma once

#include <expected>
#include <string>

#include "error_chain/error_chain.h"
#include "serve/internal/canvas.h"
#include "serve/route.h"
#include "serve/world.h"

namespace ostrevane::serve {

// Placements per landblock at the dark end of the density scale (and beyond).
inline constexpr std::uint32_t kDensityScaleMax = 128;

// The colours of the scales, for the page's legend as for the tiles.
Rgb density_colour(std::uint32_t placements);
Rgb height_colour(double height, std::pair<float, float> range);
// Drift: how far values moved (0: no drift), infinite for a placement or landblock one bake
// alone holds.
Rgb drift_colour(double magnitude);
// The bounds of drift_colour's classes, as the legend shows them.
struct DriftClass {
  double up_to;  // magnitude, inclusive; infinity for the last
  const char* label;
};
std::span<const DriftClass> drift_classes();

inline constexpr Rgb kNoTerrainColour{207, 216, 220};
inline constexpr Rgb kRoadColour{93, 64, 55};
inline constexpr Rgb kBuildingColour{255, 204, 188};
inline constexpr Rgb kBuildingEdgeColour{62, 39, 35};
inline constexpr Rgb kGfxColour{21, 101, 192};
inline constexpr Rgb kSetupColour{255, 179, 0};
inline constexpr Rgb kOtherKindColour{117, 117, 117};
inline constexpr Rgb kChangedColour{213, 0, 0};
inline constexpr Rgb kOtherBakeColour{0, 184, 212};

// The tile as a picture. Fails when a landblock it shows cannot be read.
[[nodiscard]] std::expected<Canvas, error_chain::ErrorChain> draw_tile(World& world,
                                                                       const TileRoute& tile);

}  // namespace ostrevane::serve
