// What a map of an area shows, gathered as data before anything is drawn: each landblock's
// terrain heights, road cells and building footprints from the archives, its placements (baked
// here or read from a bake directory) and, when compared with another bake, where the two
// disagree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "area/area.h"
#include "bake/landblock_bake.h"
#include "error_chain/error_chain.h"
#include "scenery/footprint.h"
#include "scenery/height.h"

namespace ostrevane::map {

// Areas wider or taller than this many landblocks are drawn as an overview: placement density
// per landblock instead of one glyph per placement.
inline constexpr std::size_t kMaxDetailedSide = 32;

// What a map holds at most, so that a bake directory of any size cannot exhaust memory: a
// landblock file larger than this is refused rather than drawn...
inline constexpr std::size_t kMaxLandblockFileBytes = std::size_t{16} << 20;
// ...and so are the lines of a detailed map when they come to more than this (a 13 × 13 ring of
// the demo world holds 1.7 MB).
inline constexpr std::size_t kMaxDrawnLineBytes = std::size_t{128} << 20;
// Workers reading and baking landblocks, at most: each holds up to two landblock files.
inline constexpr std::size_t kMaxMapJobs = 16;

struct MapPlacement {
  std::string line;  // as the bake wrote it, without its line feed
  std::uint32_t obj_id = 0;
  double x = 0.0;  // landblock-local; NaN when the line holds no number there
  double y = 0.0;
  double heading = 0.0;  // radians, counter-clockwise from +x: 2·atan2(qz, qw)
  double scale = 1.0;
  bool differs = false;  // compared: the other bake lacks this line
};

// What one line of a landblock file costs once drawn, besides its bytes: its placement, the
// views of it that the comparison holds and its entry in the comparison's count. A file of empty
// lines would otherwise cost many times its size.
inline constexpr std::size_t kDrawnLineCost =
    sizeof(MapPlacement) + 2 * sizeof(std::string_view) + sizeof(std::size_t) + 64;

// A landblock file's bytes plus kDrawnLineCost for each of its lines may come to at most this
// many times the file limit (MapOptions::max_file_bytes).
inline constexpr std::size_t kDrawnFileFactor = 2;

enum class LandblockDrift {
  kNone,          // not compared, or both bakes hold the same lines
  kDrifted,       // both bakes hold the landblock, with different lines
  kMissingHere,   // only the other bake holds the landblock
  kMissingThere,  // only this bake holds the landblock
};

struct MapLandblock {
  std::uint16_t id = 0;
  std::optional<scenery::VertexHeights> heights;  // none without a readable terrain record
  // Bit 8·qx + qy: the cell whose corner vertex (qx, qy) is road, where the bake drops scenery.
  std::uint64_t road_cells = 0;
  std::vector<scenery::Footprint> buildings;
  bool baked = false;  // a bake holds the landblock: baked here, or its file read
  std::uint64_t placement_count = 0;
  std::size_t malformed_lines = 0;  // lines of its file that are not placement lines
  // Detailed maps only: the placements, and those of the other bake that this one lacks.
  std::vector<MapPlacement> placements;
  std::vector<MapPlacement> other_placements;
  LandblockDrift drift = LandblockDrift::kNone;
};

struct MapOptions {
  area::Rectangle rectangle;
  // Draw this bake directory's placements instead of baking the area.
  std::optional<std::string> bake_dir;
  // Compare with this bake directory.
  std::optional<std::string> diff_dir;
  std::size_t jobs = 1;  // at most kMaxMapJobs are used
  std::size_t max_file_bytes = kMaxLandblockFileBytes;
  std::size_t max_drawn_line_bytes = kMaxDrawnLineBytes;
};

struct MapArea {
  area::Rectangle rectangle;
  bool overview = false;
  bool compared = false;
  std::vector<MapLandblock> landblocks;  // area::landblock_ids order: x major, y minor

  std::uint64_t placements() const;
  std::size_t drifted() const;  // landblocks with any drift state
  std::size_t malformed_lines() const;
};

// Whether a rectangle is drawn as an overview.
bool is_overview(const area::Rectangle& rectangle);

// Gathers the map of `options.rectangle` with `options.jobs` workers. Fails, naming the path,
// when a bake directory cannot be listed or one of its landblock files cannot be read, is
// larger than `options.max_file_bytes` or holds so many lines that, at kDrawnLineCost each, it
// comes to more than kDrawnFileFactor times that once drawn, and fails when a detailed map's lines
// come to more than `options.max_drawn_line_bytes`; a missing landblock file is a finding, and a
// line that is not a placement line is counted and left out.
[[nodiscard]] std::expected<MapArea, error_chain::ErrorChain> gather_map(
    const bake::BakeInputs& inputs, const MapOptions& options);

// Fills a landblock's placements, counts and drift state from its file in this bake (`here`)
// and, when `compared`, in the other (`there`); nothing: that bake has no file for it. Lines are
// matched as a multiset: a placement is marked when the other side lacks its line, repeats
// counted. An overview keeps counts and drift only.
void read_landblock_lines(MapLandblock& landblock, const std::optional<std::string>& here,
                          const std::optional<std::string>& there, bool compared, bool overview);

// A placement line read for drawing; nothing when the line is not a placement line.
std::optional<MapPlacement> read_map_placement(std::string_view line);

}  // namespace ostrevane::map
