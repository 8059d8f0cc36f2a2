/*
 * Runs one bake of an area: opens the world's archives, resolves the area to landblock ids, locks
 * the output directory, and bakes the ids in parallel while the archives are digested for
 * provenance. A bake failure is returned before a digest failure. Only when both succeed is the
 * manifest written and the output directory finished, and then a summary is printed.
 */
#include "ostrevane-scenery/bake_command.h"

#include <cstdio>
#include <new>
#include <string_view>
#include <thread>

#include "bake/open_world.h"
#include "bake_manifest/manifest.h"
#include "bake_manifest/provenance.h"
#include "check/child_progress.h"
#include "dat/text_decode.h"
#include "dat/try.h"
#include "ostrevane-scenery/command_support.h"
#include "ostrevane-scenery/progress_line.h"
#include "parallel_bake/area_bake.h"
#include "parallel_bake/output_directory.h"
#include "scenery/maths_library.h"

namespace ostrevane::scenery_tool {

std::expected<void, error_chain::ErrorChain> run_bake(const BakeOptions& options,
                                                      const Context& context) {
  OSTREVANE_TRY(const bake::OpenWorld world, open_world(options.archives, context));
  OSTREVANE_TRY(const std::vector<std::uint16_t> ids, area_ids(options.area, world));
  OSTREVANE_TRY_VOID(create_out_dir(options.out_dir));
  // Locked, and without a manifest until the bake is whole.
  OSTREVANE_TRY(parallel_bake::OutputDirectory out,
                parallel_bake::OutputDirectory::open_bake(options.out_dir, ids));

  // Terminal progress needs a progress terminal and no --quiet; the same flag decides whether the
  // line is cleared after the bake.
  const bool show_progress = context.progress_terminal && !options.quiet;
  parallel_bake::AreaBakeOptions bake_options;
  bake_options.jobs = options.jobs;
  bake_options.out_dir = options.out_dir;
  bake_options.floats = options.floats;
  if (show_progress) {
    bake_options.on_progress = [](const parallel_bake::Progress& progress) {
      print(std::string(kClearLine) + progress_line(progress));
    };
  }
  // Set after the terminal callback, so machine-readable progress lines replace it when both
  // apply.
  if (options.progress_lines) {
    bake_options.on_progress = [](const parallel_bake::Progress& progress) {
      print(check::child_progress_line(progress));
    };
  }
  // The archives digested beside the bake, on a thread of their own: each is read once. With one
  // job no thread starts (some emulators never run a second thread), and they are digested after
  // the bake.
  const bake_manifest::ProvenanceInputs provenance_inputs{context.tool_version, world.portal_path,
                                                          world.cell_path, options.floats};
  std::expected<std::vector<bake_manifest::ManifestField>, error_chain::ErrorChain> provenance;
  const auto digest_archives = [&] {
    try {
      provenance = bake_manifest::bake_provenance(provenance_inputs);
    } catch (const std::bad_alloc&) {
      provenance = std::unexpected(error_chain::out_of_memory_error());
    }
  };
  std::jthread digests;
  // A default-constructed jthread is not joinable, which is how the code below tells whether the
  // digest still has to run on this thread.
  if (options.jobs != 1) digests = std::jthread(digest_archives);
  parallel_bake::CachePool caches;
  const scenery::MathsLibrary& maths = scenery::maths_library(options.maths);
  const bake::BakeInputs inputs{world.region, world.portal, world.cell, maths};
  // caches outlives the bake so that its skip log can be read for the summary.
  auto result = parallel_bake::bake_area(inputs, ids, bake_options, caches);
  if (show_progress) print(kClearLine);
  if (digests.joinable()) {
    digests.join();
  } else {
    digest_archives();
  }
  // Both the bake and the digest have finished here; a bake failure is reported ahead of a digest
  // failure.
  if (!result) return std::unexpected(std::move(result).error());
  if (!provenance) return std::unexpected(std::move(provenance).error());

  // Last: the manifest names the bake complete.
  bake_manifest::Manifest manifest = bake_manifest::make_manifest(
      std::move(result->rows), std::string(scenery::maths_name(options.maths)));
  manifest.provenance = std::move(*provenance);
  OSTREVANE_TRY_VOID(bake_manifest::write_manifest_file(options.out_dir, manifest));
  // Called only after the manifest file is written, so any earlier failure returns with out
  // unfinished.
  out.finish();
  const bake::SkipLog skipped = caches.skipped();
  print(summary_line(ids.size(), result->placements, result->elapsed, skipped) + "\n");
  if (options.verbose) print(skipped_lines(skipped));
  return {};
}

}  // namespace ostrevane::scenery_tool
