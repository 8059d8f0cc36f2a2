/*
 * Draws one map of a rectangle of landblocks. It opens the archives and picks the rectangle: every
 * landblock with terrain, the given one, or the ring. It checks that the cell archive covers that
 * rectangle, then gathers the area from a fresh bake or a bake directory, optionally compared with
 * a second directory. The area and a caption go to the SVG renderer, and the SVG becomes a PNG
 * when the output name ends in .png. The picture is written whole after its parent directory is
 * made, and one summary line reports counts and time.
 */
#include "ostrevane-scenery/map_command.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>

#include "bake/archive_contents.h"
#include "dat/text_decode.h"
#include "dat/try.h"
#include "landblock_files/output_file.h"
#include "map/map_area.h"
#include "map/map_svg.h"
#include "map/svg_png.h"
#include "ostrevane-scenery/command_support.h"
#include "platform/paths.h"
#include "scenery/maths_library.h"

namespace ostrevane::scenery_tool {

namespace {

// The rectangle around every landblock with a terrain record; the ring when there is none.
area::Rectangle all_rectangle(const dat::DatDatabase& cell) {
  // The high byte of each id is the x column and the low byte the y row. For ids 0x1234 and 0x2010
  // the loop below yields x 0x12..0x20 and y 0x10..0x34, so the rectangle runs from 0x1210 to
  // 0x2034.
  const std::vector<std::uint16_t> ids = area::landblocks_with_terrain(cell);
  if (ids.empty()) return area::kRing;
  // Each bound starts at the opposite end of the byte range, so the first id sets all four.
  int x0 = 255, x1 = 0, y0 = 255, y1 = 0;
  for (std::uint16_t id : ids) {
    x0 = std::min(x0, id >> 8);
    x1 = std::max(x1, id >> 8);
    y0 = std::min(y0, id & 0xFF);
    y1 = std::max(y1, id & 0xFF);
  }
  return {static_cast<std::uint16_t>(x0 << 8 | y0), static_cast<std::uint16_t>(x1 << 8 | y1)};
}

bool ends_with_png(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  // The suffix is compared case-insensitively, so map.PNG also counts; the cast to unsigned char
  // keeps tolower defined for bytes above 127.
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".png";
}

// The longer side of a PNG map, at most.
constexpr int kMaxPngSide = 8192;

}  // namespace

std::expected<void, error_chain::ErrorChain> run_map(const MapOptions& options,
                                                     const Context& context) {
  // Timing starts before the archives open, so the reported seconds cover opening, baking and
  // writing.
  const auto start = std::chrono::steady_clock::now();
  OSTREVANE_TRY(const bake::OpenWorld world, open_world(options.archives, context));
  const scenery::MathsLibrary& maths = scenery::maths_library(options.maths);
  const bake::BakeInputs inputs{world.region, world.portal, world.cell, maths};

  map::MapOptions gather;
  gather.rectangle =
      options.all ? all_rectangle(world.cell) : options.rectangle.value_or(area::kRing);
  // The cell archive is checked against every landblock of the chosen rectangle before any
  // gathering starts.
  OSTREVANE_TRY_VOID(
      bake::check_cell_archive(world.cell, world.cell_path, area::landblock_ids(gather.rectangle)));
  gather.bake_dir = options.bake_dir;
  gather.diff_dir = options.diff_dir;
  gather.jobs = options.jobs;
  OSTREVANE_TRY(const map::MapArea area, map::gather_map(inputs, gather));

  map::MapCaption caption;
  caption.bake = options.bake_dir ? dat::lossy_utf8(*options.bake_dir)
                                  : "baked from " + dat::lossy_utf8(world.portal_path) + " and " +
                                        dat::lossy_utf8(world.cell_path) + " (" +
                                        std::string(scenery::maths_name(options.maths)) + " maths)";
  if (options.diff_dir) caption.compared_with = dat::lossy_utf8(*options.diff_dir);
  std::string picture = map::render_map_svg(area, caption, options.scales);
  // Only the .png suffix selects PNG; any other name gets the SVG text unchanged.
  if (ends_with_png(options.out_file)) {
    auto png = map::render_svg_to_png(picture, kMaxPngSide);
    if (!png) {
      return std::unexpected(error_chain::ErrorChain(png.error())
                                 .context("draw " + dat::lossy_utf8(options.out_file)));
    }
    picture = std::move(*png);
  }

  // A bare file name has an empty parent, and then no directory is made.
  if (const auto parent = platform::parent_path(options.out_file); parent && !parent->empty()) {
    OSTREVANE_TRY_VOID(create_out_dir(*parent));
  }
  OSTREVANE_TRY_VOID(landblock_files::write_file_whole(options.out_file, picture));

  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.2f", elapsed);
  std::string line = "ostrevane-scenery: drew " + std::to_string(area.landblocks.size()) +
                     " landblocks, " + std::to_string(area.placements()) + " placements";
  if (area.overview) line += " (overview)";
  if (options.diff_dir) {
    line += "; " + std::to_string(area.drifted()) + " landblocks differ from " +
            dat::lossy_utf8(*options.diff_dir);
  }
  if (const std::size_t malformed = area.malformed_lines(); malformed > 0) {
    line += "; left out " + std::to_string(malformed) + " lines that are not placement lines";
  }
  line += "; wrote " + dat::lossy_utf8(options.out_file) + " in " + seconds + " s\n";
  print(line);
  return {};
}

}  // namespace ostrevane::scenery_tool
