/*
 * Draws one 256-pixel map tile from the World's landblocks. Up to kMaxOverviewZoom each landblock
 * is one flat square coloured from its summary by the chosen layer; beyond it the detail of every
 * landblock under the tile is painted in layers, ground first (heights, road cells, building
 * footprints, edges), then placement triangles, whose loop also takes in neighbouring landblocks
 * so a glyph cut by the tile edge continues in the next tile. TileFrame converts world positions
 * in landblock units to tile pixels and range_of picks the landblocks under it. The colour ramps
 * and drift classes are exported so legends built elsewhere match the tiles.
 */
#include "serve/internal/tile_render.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace ostrevane::serve {

namespace {

// A landblock is 192 units a side, split into 8 cells of 24 units, so its heights sit on a 9 × 9
// grid of vertices 24 units apart.
constexpr double kLandblockUnits = 192.0;
constexpr double kCellUnits = 24.0;
constexpr Rgb kBackground{236, 239, 241};

Rgb mix(Rgb a, Rgb b, double f) {
  const auto channel = [f](std::uint8_t x, std::uint8_t y) {
    // Linear per channel, rounded: 0 towards 245 at f = 0.75 gives 183.75, stored as 184.
    return static_cast<std::uint8_t>(std::lround(x + (y - x) * f));
  };
  return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
}

// A ramp through three colours at 0, 0.5 and 1.
Rgb ramp(const std::array<Rgb, 3>& stops, double t) {
  // Non-finite input takes the first stop; t = 0.75 mixes the middle and last stops half and half.
  t = std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.0;
  return t < 0.5 ? mix(stops[0], stops[1], t * 2.0) : mix(stops[1], stops[2], (t - 0.5) * 2.0);
}

Rgb darker(Rgb c) {
  // Integer three-quarters per channel: 200 becomes 150.
  return {static_cast<std::uint8_t>(c.r * 3 / 4), static_cast<std::uint8_t>(c.g * 3 / 4),
          static_cast<std::uint8_t>(c.b * 3 / 4)};
}

// Increasing upper bounds, matched first-fit by drift_colour: 0.5 is above 1e-3 and at most 1.0,
// so it falls in the third class. The max bound takes every finite magnitude from 1 up, leaving
// the infinite bound to infinity alone.
constexpr std::array<DriftClass, 5> kDriftClasses{{
    {1.5e-6, "last decimal"},
    {1e-3, "below 0.001"},
    {1.0, "below 1 unit"},
    {std::numeric_limits<double>::max(), "1 unit or more"},
    {std::numeric_limits<double>::infinity(), "one bake only"},
}};
// Parallel to kDriftClasses by index.
constexpr std::array<Rgb, 5> kDriftColours{
    {{255, 214, 0}, {255, 145, 0}, {244, 81, 30}, {183, 28, 28}, {213, 0, 249}}};

// Where tile pixels are in the world: landblock units, x east, y north.
struct TileFrame {
  // Equals 2^z: one pixel per landblock at zoom 0, 2048 at zoom 11.
  double pixels_per_landblock;
  double west;   // world x of the tile's left edge
  double north;  // world y of its top edge

  double px(double world_x) const { return (world_x - west) * pixels_per_landblock; }
  // Pixel rows grow downwards while world y grows north, hence the subtraction from the top edge.
  double py(double world_y) const { return (north - world_y) * pixels_per_landblock; }
  // A landblock-local point in tile pixels.
  Point local(std::uint16_t id, double x, double y) const {
    // The id's high byte is the column and its low byte the row; local units are divided by 192.
    // Example: 0xA9B4 with local (96, 0) is world (169.5, 180).
    return {px((id >> 8) + x / kLandblockUnits), py((id & 0xFF) + y / kLandblockUnits)};
  }
};

TileFrame frame_of(const TileRoute& tile) {
  const double scale = std::ldexp(1.0, tile.z);
  const double span = kTileSize / scale;  // landblocks across the tile
  // The grid is 2^z tiles a side and tile row 0 is the north edge. Example: z 5, x 3, y 7 gives
  // span 8, west 24 and north 256 − 56 = 200, so the tile covers columns 24 to 32 and world y 192
  // to 200.
  return {scale, tile.x * span, 256.0 - tile.y * span};
}

// The landblocks the tile covers: columns [x0, x1), rows (world y) [y0, y1).
struct LandblockRange {
  int x0, x1, y0, y1;
};

LandblockRange range_of(const TileFrame& frame) {
  // floor and ceil take in landblocks only partly under the tile, and the clamps keep the range
  // inside 0 to 256. From zoom 8 the span is one landblock or less, so one column and one row
  // result: at zoom 10 the span is 0.25.
  const double span = kTileSize / frame.pixels_per_landblock;
  const int x0 = static_cast<int>(std::floor(frame.west));
  const int y0 = static_cast<int>(std::floor(frame.north - span));
  return {std::max(0, x0), std::min(256, static_cast<int>(std::ceil(frame.west + span))),
          std::max(0, y0), std::min(256, static_cast<int>(std::ceil(frame.north)))};
}

Rgb overview_colour(World& world, Layer layer, std::uint16_t id) {
  const LandblockSummary& summary = world.summary(id);
  // Landblocks with no terrain, no placements and no drift take kNoTerrainColour on every layer.
  if (!summary.has_terrain && summary.placements == 0 &&
      summary.drift == map::LandblockDrift::kNone) {
    return kNoTerrainColour;
  }
  switch (layer) {
    case Layer::kDensity: return density_colour(summary.placements);
    case Layer::kHeight: return height_colour(summary.mean_height, world.height_range());
    case Layer::kDrift:
      // A drifted landblock takes its class colour from drift_magnitude; the rest keep their
      // density colour, mixed 75% towards near-white.
      if (summary.drift != map::LandblockDrift::kNone) return drift_colour(summary.drift_magnitude);
      // what did not drift fades into the background
      return mix(density_colour(summary.placements), Rgb{245, 245, 245}, 0.75);
  }
  // Reached only for a value outside the enumerators.
  return kNoTerrainColour;
}

// Every landblock under the tile costs one summary read: at zoom 0 that is all 65,536.
void draw_overview(World& world, const TileRoute& tile, Canvas& canvas) {
  const TileFrame frame = frame_of(tile);
  const LandblockRange range = range_of(frame);
  const double side = frame.pixels_per_landblock;
  for (int lx = range.x0; lx < range.x1; ++lx) {
    for (int ly = range.y0; ly < range.y1; ++ly) {
      const auto id = static_cast<std::uint16_t>(lx << 8 | ly);
      const Rgb colour = overview_colour(world, tile.layer, id);
      const double x0 = frame.px(lx);
      // Row ly spans world y ly to ly + 1, so its top pixel row is that of its north edge, ly + 1.
      const double y0 = frame.py(ly + 1);
      canvas.fill_rect(x0, y0, x0 + side, y0 + side, colour);
      // landblock edges once they are 8 pixels or more
      if (side >= 8) {
        // Side first reaches 8 at zoom 3. Only top and left edges are darkened; the neighbours'
        // own top and left lines complete the grid.
        canvas.fill_rect(x0, y0, x0 + side, y0 + 1, darker(colour));
        canvas.fill_rect(x0, y0, x0 + 1, y0 + side, darker(colour));
      }
    }
  }
}

// The triangle of a placement glyph: at its position, pointing along its heading, sized by its
// scale and never smaller than a few pixels.
std::array<Point, 3> glyph(const TileFrame& frame, std::uint16_t id,
                           const map::MapPlacement& placement, double grow) {
  // Size is 5 units times the clamped scale, in pixels, at least 3, plus grow for an outline. At
  // zoom 8, 256 / 192 ≈ 1.33 pixels a unit give 6.7 pixels for scale 1; at zoom 5 the 0.83 pixels
  // are raised to 3.
  const double units_to_pixels = frame.pixels_per_landblock / kLandblockUnits;
  const double scale = std::isfinite(placement.scale) ? std::clamp(placement.scale, 0.3, 3.0) : 1.0;
  const double size = std::max(5.0 * scale * units_to_pixels, 3.0) + grow;
  // A non-finite heading points the glyph east, as 0 does.
  const double heading = std::isfinite(placement.heading) ? placement.heading : 0.0;
  const double c = std::cos(heading);
  const double s = std::sin(heading);
  // Clamping keeps the centre inside its own landblock, NaN going to 0.
  const auto clamp_local = [](double v) {
    return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, kLandblockUnits);
  };
  const Point centre = frame.local(id, clamp_local(placement.x), clamp_local(placement.y));
  // Tip one size ahead, the two back corners half a size behind and 0.6 to either side.
  const double corners[3][2] = {{1.0, 0.0}, {-0.5, 0.6}, {-0.5, -0.6}};
  std::array<Point, 3> points;
  for (std::size_t i = 0; i < 3; ++i) {
    const double u = corners[i][0] * size;
    const double v = corners[i][1] * size;
    // Rotates counterclockwise from east in world axes; pixel y is subtracted because rows grow
    // southwards, so heading π/2 puts the tip straight up.
    points[i] = {centre.x + (c * u - s * v), centre.y - (s * u + c * v)};
  }
  return points;
}

Rgb kind_colour(std::uint32_t obj_id) {
  // Chosen by the id's top byte alone.
  switch (obj_id >> 24) {
    case 0x01: return kGfxColour;
    case 0x02: return kSetupColour;
    default: return kOtherKindColour;
  }
}

// Paints one landblock's ground, each step over the previous: heights or a flat no-terrain square,
// road cells, building footprints, the landblock's edge, and on the drift layer a thick outline
// coloured by drift magnitude.
void draw_ground(const LandblockDetail& detail, const TileFrame& frame, Layer layer,
                 std::pair<float, float> heights, Canvas& canvas) {
  const std::uint16_t id = detail.map.id;
  const double side = frame.pixels_per_landblock;
  const Point corner = frame.local(id, 0.0, kLandblockUnits);  // north-west
  if (!detail.map.heights) {
    canvas.fill_rect(corner.x, corner.y, corner.x + side, corner.y + side, kNoTerrainColour);
  } else {
    // each vertex shades the 24 × 24 square around it, cut at the landblock's edges
    for (std::size_t vx = 0; vx < 9; ++vx) {
      for (std::size_t vy = 0; vy < 9; ++vy) {
        const double cx = kCellUnits * static_cast<double>(vx);
        const double cy = kCellUnits * static_cast<double>(vy);
        // Heights are x-major, index vx × 9 + vy. a is the north-west corner and b the south-east
        // one since pixel y grows south; vertex (0, 8) shades x 0 to 12, y 180 to 192.
        const Point a = frame.local(id, std::max(0.0, cx - 12), std::min(192.0, cy + 12));
        const Point b = frame.local(id, std::min(192.0, cx + 12), std::max(0.0, cy - 12));
        canvas.fill_rect(a.x, a.y, b.x, b.y,
                         height_colour((*detail.map.heights)[vx * 9 + vy], heights));
      }
    }
  }
  for (std::size_t bit = 0; bit < 64; ++bit) {
    // road_cells is a 64-bit mask with bit = column × 8 + row: bit 10 is cell (1, 2), x 24 to 48,
    // y 48 to 72.
    if ((detail.map.road_cells >> bit & 1) == 0) continue;
    const double qx = static_cast<double>(bit / 8) * kCellUnits;
    const double qy = static_cast<double>(bit % 8) * kCellUnits;
    const Point a = frame.local(id, qx, qy + kCellUnits);
    const Point b = frame.local(id, qx + kCellUnits, qy);
    canvas.fill_rect(a.x, a.y, b.x, b.y, kRoadColour);
  }
  for (const Building& building : detail.buildings) {
    const scenery::Footprint& f = building.footprint;
    // Footprints with a non-finite or inverted bound are skipped rather than drawn.
    if (!(std::isfinite(f.min_x) && std::isfinite(f.min_y) && std::isfinite(f.max_x) &&
          std::isfinite(f.max_y)) ||
        f.min_x > f.max_x || f.min_y > f.max_y) {
      continue;
    }
    const Point a = frame.local(id, f.min_x, f.max_y);
    const Point b = frame.local(id, f.max_x, f.min_y);
    canvas.fill_rect(a.x, a.y, b.x, b.y, kBuildingColour);
    // Outline width follows the zoom: 2048 / 128 = 16 pixels at zoom 11, never below 1.
    canvas.stroke_rect(a.x, a.y, b.x, b.y, std::max(1.0, side / 128), kBuildingEdgeColour);
  }
  // the landblock's edge
  canvas.stroke_rect(corner.x, corner.y, corner.x + side, corner.y + side, 1.0, Rgb{38, 50, 56});
  if (layer == Layer::kDrift && detail.map.drift != map::LandblockDrift::kNone) {
    // At zoom 11 the drift outline is 2048 / 48 ≈ 43 pixels wide; it is never below 2.
    canvas.stroke_rect(corner.x, corner.y, corner.x + side, corner.y + side,
                       std::max(2.0, side / 48), drift_colour(detail.drift_magnitude));
  }
}

// Each glyph is drawn twice, a grown outline and then the plain triangle on top: placements that
// differ from the other bake get a 3-pixel changed-colour halo, the rest a 1.5-pixel black one.
// Placements found only in the other bake are drawn last, so they sit above this bake's glyphs.
void draw_glyphs(const LandblockDetail& detail, const TileFrame& frame, Canvas& canvas) {
  const std::uint16_t id = detail.map.id;
  for (const map::MapPlacement& placement : detail.map.placements) {
    if (placement.differs) {
      const auto outline = glyph(frame, id, placement, 3.0);
      canvas.fill_convex(outline, kChangedColour);
    } else {
      const auto outline = glyph(frame, id, placement, 1.5);
      canvas.fill_convex(outline, Rgb{0, 0, 0});
    }
    canvas.fill_convex(glyph(frame, id, placement, 0.0), kind_colour(placement.obj_id));
  }
  for (const map::MapPlacement& placement : detail.map.other_placements) {
    canvas.fill_convex(glyph(frame, id, placement, 2.0), Rgb{0, 96, 100});
    canvas.fill_convex(glyph(frame, id, placement, 0.0), kOtherBakeColour);
  }
}

}  // namespace

Rgb density_colour(std::uint32_t placements) {
  // Scaled by kDensityScaleMax and clamped by ramp, so counts at or above it share the last stop;
  // half of it gives the middle stop.
  return ramp({Rgb{241, 248, 233}, Rgb{124, 179, 66}, Rgb{27, 94, 32}},
              static_cast<double>(placements) / kDensityScaleMax);
}

Rgb height_colour(double height, std::pair<float, float> range) {
  const double span = static_cast<double>(range.second) - static_cast<double>(range.first);
  // An empty or inverted range gives t = 0, the lowest colour; range 0 to 100 puts height 75 at t
  // = 0.75.
  const double t = span > 0.0 ? (height - static_cast<double>(range.first)) / span : 0.0;
  return ramp({Rgb{46, 125, 50}, Rgb{192, 178, 131}, Rgb{245, 245, 245}}, t);
}

Rgb drift_colour(double magnitude) {
  // The first class whose bound is at or above the magnitude; NaN fails every comparison and falls
  // through to the last colour.
  for (std::size_t i = 0; i < kDriftClasses.size(); ++i) {
    if (magnitude <= kDriftClasses[i].up_to) return kDriftColours[i];
  }
  return kDriftColours.back();
}

std::span<const DriftClass> drift_classes() { return kDriftClasses; }

std::expected<Canvas, error_chain::ErrorChain> draw_tile(World& world, const TileRoute& tile) {
  Canvas canvas(kTileSize, kTileSize, kBackground);
  // Overview tiles read only summaries and cannot fail.
  if (tile.z <= kMaxOverviewZoom) {
    draw_overview(world, tile, canvas);
    return canvas;
  }
  const TileFrame frame = frame_of(tile);
  const LandblockRange range = range_of(frame);
  for (int lx = range.x0; lx < range.x1; ++lx) {
    for (int ly = range.y0; ly < range.y1; ++ly) {
      auto detail = world.detail(static_cast<std::uint16_t>(lx << 8 | ly));
      // One landblock whose detail cannot be loaded fails the whole tile.
      if (!detail) return std::unexpected(std::move(detail).error());
      // The world-wide height range keeps colours consistent from tile to tile.
      draw_ground(**detail, frame, tile.layer, world.height_range(), canvas);
    }
  }
  // Glyphs reach a little past their landblock: the neighbours' are drawn too, so that a glyph
  // cut by the tile's edge goes on in the next tile.
  for (int lx = std::max(0, range.x0 - 1); lx < std::min(256, range.x1 + 1); ++lx) {
    // Glyphs come after all ground so no ground covers them; the neighbours' ground itself is not
    // drawn.
    for (int ly = std::max(0, range.y0 - 1); ly < std::min(256, range.y1 + 1); ++ly) {
      auto detail = world.detail(static_cast<std::uint16_t>(lx << 8 | ly));
      if (!detail) return std::unexpected(std::move(detail).error());
      draw_glyphs(**detail, frame, canvas);
    }
  }
  return canvas;
}

}  // namespace ostrevane::serve
