#include "ostrevane-scenery/map_command.h"

#include <chrono>
#include <cstdio>

#include "dat/text_decode.h"
#include "dat/try.h"
#include "landblock_files/output_file.h"
#include "map/map_area.h"
#include "map/map_svg.h"
#include "ostrevane-scenery/command_support.h"
#include "platform/paths.h"
#include "scenery/maths_library.h"

namespace ostrevane::scenery_tool {

std::expected<void, error_chain::ErrorChain> run_map(const MapOptions& options,
                                                     const Context& context) {
  const auto start = std::chrono::steady_clock::now();
  OSTREVANE_TRY(const bake::OpenWorld world, open_world(options.archives, context));
  const scenery::MathsLibrary& maths = scenery::maths_library(options.maths);
  const bake::BakeInputs inputs{world.region, world.portal, world.cell, maths};

  map::MapOptions gather;
  gather.rectangle = options.rectangle.value_or(area::kRing);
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
  const std::string svg = map::render_map_svg(area, caption);

  if (const auto parent = platform::parent_path(options.out_file); parent && !parent->empty()) {
    OSTREVANE_TRY_VOID(create_out_dir(*parent));
  }
  OSTREVANE_TRY_VOID(landblock_files::write_file_whole(options.out_file, svg));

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
