// An area of the world, or all of it, baked into a bake directory and its manifest: the steps of
// `ostrevane-scenery bake`, through the same libraries, without its messages.
#include "parallel_bake/area_bake.h"

#include <cstring>
#include <string>
#include <vector>

#include "area/area.h"
#include "bake/archive_contents.h"
#include "bake_manifest/manifest.h"
#include "bake_manifest/provenance.h"
#include "c_api/boundary.h"
#include "c_api/handles.h"
#include "c_api/options.h"
#include "dat/strings.h"
#include "dat/text_decode.h"
#include "parallel_bake/output_directory.h"
#include "platform/paths.h"

namespace ostrevane::c_api {

namespace {

// Arguments shared by the area and world entry points, once checked.
struct AreaArguments {
  std::string out_dir;
  const scenery::MathsLibrary* maths = nullptr;
  landblock_files::FloatForm floats = landblock_files::FloatForm::kSix;
  std::size_t jobs = 1;
};

// The arguments every area bake takes, checked.
Result<AreaArguments> area_arguments(std::string_view function, const char* out_dir,
                                     ostrevane_maths maths, ostrevane_float_form floats,
                                     std::uint32_t jobs) {
  // out_dir is checked before the other arguments, so a null directory is reported first; each
  // later check stops at its first failure.
  if (out_dir == nullptr) return invalid_argument(function, "out_dir is NULL");
  AreaArguments arguments;
  arguments.out_dir = out_dir;
  auto library = maths_argument(function, maths);
  if (!library) return std::unexpected(std::move(library).error());
  arguments.maths = *library;
  auto form = float_form_argument(function, floats);
  if (!form) return std::unexpected(std::move(form).error());
  arguments.floats = *form;
  auto workers = jobs_argument(function, jobs);
  if (!workers) return std::unexpected(std::move(workers).error());
  arguments.jobs = *workers;
  return arguments;
}

// Bakes `ids` of the world into the directory: the tool's steps in its order, the manifest last.
Result<> bake_into_directory(const ostrevane_world& world, const std::vector<std::uint16_t>& ids,
                             const AreaArguments& arguments, ostrevane_area_summary* summary) {
  // The cell archive is checked for the ids' terrain before any directory is created, so a missing
  // landblock creates nothing on disk.
  const bake::OpenWorld& open = *world.open;
  if (auto terrain = bake::check_cell_archive(open.cell, open.cell_path, ids); !terrain) {
    // A cell archive lacking terrain for the ids is reported as not found, not as an output error.
    return failure(OSTREVANE_ERROR_NOT_FOUND, terrain.error());
  }
  if (auto created = platform::create_directories(arguments.out_dir); !created) {
    return failure(OSTREVANE_ERROR_OUTPUT,
                   error_chain::ErrorChain::from(created.error())
                       .context("create directory " + dat::lossy_utf8(arguments.out_dir)));
  }
  // Locked, and without a manifest until the bake is whole.
  auto out = parallel_bake::OutputDirectory::open_bake(arguments.out_dir, ids);
  if (!out) return failure(OSTREVANE_ERROR_OUTPUT, out.error());

  parallel_bake::AreaBakeOptions options;
  options.jobs = arguments.jobs;
  options.out_dir = arguments.out_dir;
  options.floats = arguments.floats;
  // A fresh cache pool for each call, so nothing parsed in one bake is reused by the next.
  parallel_bake::CachePool caches;
  const bake::BakeInputs inputs{open.region, open.portal, open.cell, *arguments.maths};
  // The rows returned here are moved into the manifest below as its landblock rows.
  auto result = parallel_bake::bake_area(inputs, ids, options, caches);
  if (!result) return failure(OSTREVANE_ERROR_OUTPUT, result.error());

  const bake_manifest::ProvenanceInputs provenance_inputs{OSTREVANE_VERSION, open.portal_path,
                                                          open.cell_path, arguments.floats};
  const bake_manifest::ArchiveBytes in_memory{world.portal_bytes, world.cell_bytes};
  // A world opened from memory is digested from its held bytes; otherwise each archive file is
  // read again from its path.
  auto provenance = world.in_memory ? bake_manifest::bake_provenance(provenance_inputs, in_memory)
                                    : bake_manifest::bake_provenance(provenance_inputs);
  // Failing here returns before the manifest is written and before finish is called.
  if (!provenance) return failure(OSTREVANE_ERROR_ARCHIVE, provenance.error());

  // Last: the manifest names the bake complete.
  bake_manifest::Manifest manifest = bake_manifest::make_manifest(
      std::move(result->rows), std::string(scenery::maths_name(arguments.maths->choice)));
  manifest.provenance = std::move(*provenance);
  if (auto written = bake_manifest::write_manifest_file(arguments.out_dir, manifest); !written) {
    return failure(OSTREVANE_ERROR_OUTPUT, written.error());
  }
  // finish runs only after the manifest is written; every earlier return skips it.
  out->finish();
  if (summary != nullptr) {
    // The counts come from the manifest just written, so they match its all row.
    summary->landblocks = static_cast<std::uint32_t>(manifest.landblocks.size());
    summary->placements = manifest.total;
    // Copies at most 64 characters and always terminates: a 64-digit digest fills the 65-byte
    // field exactly, with the null in the last byte.
    const auto copy_digest = [](char(&to)[65], const std::string& digest) {
      const std::size_t length = std::min(digest.size(), sizeof to - 1);
      std::memcpy(to, digest.data(), length);
      to[length] = '\0';
    };
    copy_digest(summary->text_digest, manifest.all_text_digest);
    copy_digest(summary->bits_digest, manifest.all_bits_digest);
  }
  return {};
}

}  // namespace

}  // namespace ostrevane::c_api

using namespace ostrevane::c_api;

extern "C" {

// The checks run in this order: world, first, last, the area text, then the shared arguments, and
// the first failure is returned.
ostrevane_status ostrevane_bake_area(const ostrevane_world* world, uint32_t first, uint32_t last,
                                     const char* out_dir, ostrevane_maths maths,
                                     ostrevane_float_form floats, uint32_t jobs,
                                     ostrevane_area_summary* summary, ostrevane_error** error) {
  constexpr const char* kFunction = "ostrevane_bake_area";
  return guarded(error, [&]() -> Result<> {
    // The summary is zeroed first, so on any failure the caller sees zeros instead of stale
    // values.
    if (summary != nullptr) *summary = ostrevane_area_summary{};
    auto checked = checked_world(kFunction, world);
    if (!checked) return std::unexpected(std::move(checked).error());
    auto first_id = landblock_id_argument(kFunction, "first", first);
    if (!first_id) return std::unexpected(std::move(first_id).error());
    auto last_id = landblock_id_argument(kFunction, "last", last);
    if (!last_id) return std::unexpected(std::move(last_id).error());
    // The area as the tool's --area reads it, with its words for corners out of order.
    const std::string text = "0x" + ostrevane::dat::hex_upper(*first_id, 4) + ":0x" +
                             ostrevane::dat::hex_upper(*last_id, 4);
    // First 0xA9B4 and last 0xAAB5 give the text "0xA9B4:0xAAB5"; when parse_area rejects it, its
    // error is passed on with the area text in front.
    const auto rectangle = ostrevane::area::parse_area(text);
    if (!rectangle) return invalid_argument(kFunction, "area " + text + ": " + rectangle.error());
    auto arguments = area_arguments(kFunction, out_dir, maths, floats, jobs);
    if (!arguments) return std::unexpected(std::move(arguments).error());
    return bake_into_directory(**checked, ostrevane::area::landblock_ids(*rectangle), *arguments,
                               summary);
  });
}

// Works like ostrevane_bake_area but without an area: it checks the world, then the shared
// arguments.
ostrevane_status ostrevane_bake_world(const ostrevane_world* world, const char* out_dir,
                                      ostrevane_maths maths, ostrevane_float_form floats,
                                      uint32_t jobs, ostrevane_area_summary* summary,
                                      ostrevane_error** error) {
  constexpr const char* kFunction = "ostrevane_bake_world";
  return guarded(error, [&]() -> Result<> {
    if (summary != nullptr) *summary = ostrevane_area_summary{};
    auto checked = checked_world(kFunction, world);
    if (!checked) return std::unexpected(std::move(checked).error());
    auto arguments = area_arguments(kFunction, out_dir, maths, floats, jobs);
    if (!arguments) return std::unexpected(std::move(arguments).error());
    // The world bake has no area to check; its ids come from the cell archive alone.
    return bake_into_directory(**checked,
                               ostrevane::area::landblocks_with_terrain((*checked)->open->cell),
                               *arguments, summary);
  });
}

}  // extern "C"
