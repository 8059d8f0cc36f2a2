#include "ostrevane-scenery/bake_command.h"

#include <cstdio>
#include <string_view>

#include "bake/open_world.h"
#include "bake_manifest/manifest.h"
#include "check/child_progress.h"
#include "dat/text_decode.h"
#include "dat/try.h"
#include "ostrevane-scenery/command_support.h"
#include "ostrevane-scenery/progress_line.h"
#include "parallel_bake/area_bake.h"
#include "scenery/maths_library.h"

namespace ostrevane::scenery_tool {

std::expected<void, error_chain::ErrorChain> run_bake(const BakeOptions& options,
                                                      const Context& context) {
  OSTREVANE_TRY(const bake::OpenWorld world, open_world(options.archives, context));
  OSTREVANE_TRY(const std::vector<std::uint16_t> ids, area_ids(options.area, world));
  OSTREVANE_TRY_VOID(create_out_dir(options.out_dir));

  const bool show_progress = context.progress_terminal && !options.quiet;
  parallel_bake::AreaBakeOptions bake_options;
  bake_options.jobs = options.jobs;
  bake_options.out_dir = options.out_dir;
  if (show_progress) {
    bake_options.on_progress = [](const parallel_bake::Progress& progress) {
      print(std::string(kClearLine) + progress_line(progress));
    };
  }
  if (options.progress_lines) {
    bake_options.on_progress = [](const parallel_bake::Progress& progress) {
      print(check::child_progress_line(progress));
    };
  }
  parallel_bake::CachePool caches;
  const scenery::MathsLibrary& maths = scenery::maths_library(options.maths);
  const bake::BakeInputs inputs{world.region, world.portal, world.cell, maths};
  auto result = parallel_bake::bake_area(inputs, ids, bake_options, caches);
  if (show_progress) print(kClearLine);
  if (!result) return std::unexpected(std::move(result).error());

  OSTREVANE_TRY_VOID(bake_manifest::write_manifest_file(
      options.out_dir,
      bake_manifest::make_manifest(std::move(result->rows),
                                   std::string(scenery::maths_name(options.maths)))));
  const bake::SkipLog skipped = caches.skipped();
  print(summary_line(ids.size(), result->placements, result->elapsed, skipped) + "\n");
  if (options.verbose) print(skipped_lines(skipped));
  return {};
}

}  // namespace ostrevane::scenery_tool
