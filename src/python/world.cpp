/*
 * Implements World's operations over the opened archives: opening both archives by name, baking
 * one landblock with a reusable set of caches, baking an area into a directory in the command-line
 * tool's order, and decoding one record to JSON. Single-landblock bakes borrow a cache set from
 * the shared idle pool under its mutex and give it back afterwards, so bakes running at once each
 * hold their own set. The pool grows to the largest number of bakes that ran together. Every
 * failure comes back as an ErrorChain whose context names the file or directory involved.
 */
#include "python/world.h"

#include <utility>

#include "bake/archive_contents.h"
#include "bake/landblock_bake.h"
#include "bake_manifest/manifest.h"
#include "bake_manifest/provenance.h"
#include "dat/strings.h"
#include "dat/text_decode.h"
#include "dat/try.h"
#include "inspect/record_json.h"
#include "parallel_bake/area_bake.h"
#include "parallel_bake/output_directory.h"
#include "platform/paths.h"

namespace ostrevane::python {

namespace {

using error_chain::ErrorChain;

// The id with a 0x prefix and eight digits from dat::hex_upper; every message of record_json names
// its record this way.
std::string hex_id(std::uint32_t id) { return "0x" + dat::hex_upper(id, 8); }

// Landblock terrain and landblock information are the only kinds read from the cell archive;
// record_json reads every other kind from the portal archive.
bool in_cell_archive(inspect::RecordKind kind) {
  return kind == inspect::RecordKind::kCellLandblock || kind == inspect::RecordKind::kLandblockInfo;
}

}  // namespace

// Both paths are moved into open_named_world, and an error from it is passed on through
// OSTREVANE_TRY.
std::expected<World, ErrorChain> World::open(std::string portal_path, std::string cell_path) {
  OSTREVANE_TRY(bake::OpenWorld world,
                bake::open_named_world(std::move(portal_path), std::move(cell_path)));
  return World(std::move(world));
}

std::vector<scenery::Placement> World::bake(std::uint16_t id, scenery::MathsChoice maths) const {
  const bake::BakeInputs inputs{world_.region, world_.portal, world_.cell,
                                scenery::maths_library(maths)};
  // Take the most recently returned idle set, or make a new one when none is idle. The lock covers
  // only the pop, so the bake itself runs unlocked and other threads can bake at once.
  std::unique_ptr<bake::BakeCaches> caches;
  {
    const std::lock_guard lock(idle_caches_->mutex);
    if (!idle_caches_->sets.empty()) {
      caches = std::move(idle_caches_->sets.back());
      idle_caches_->sets.pop_back();
    }
  }
  if (!caches) caches = std::make_unique<bake::BakeCaches>();
  std::vector<scenery::Placement> placements =
      bake::bake_landblock_from_archives(inputs, *caches, id);
  // The set goes back to the pool only after the bake; if bake_landblock_from_archives throws, the
  // unique_ptr destroys the set instead of returning it.
  const std::lock_guard lock(idle_caches_->mutex);
  idle_caches_->sets.push_back(std::move(caches));
  return placements;
}

std::expected<DirectoryBake, ErrorChain> World::bake_directory(
    const DirectoryBakeRequest& request) const {
  // The steps of ostrevane-scenery bake, in its order: the area checked against the cell
  // archive, the directory made and held, the landblocks baked, the archives digested, and the
  // manifest written last.
  const std::vector<std::uint16_t> ids = area::landblock_ids(request.area);
  OSTREVANE_TRY_VOID(bake::check_cell_archive(world_.cell, world_.cell_path, ids));
  // The directory is created first because open_bake needs it to exist; a failure here names the
  // directory through lossy_utf8.
  if (auto created = platform::create_directories(request.out_dir); !created) {
    return std::unexpected(ErrorChain::from(created.error())
                               .context("create directory " + dat::lossy_utf8(request.out_dir)));
  }
  // out holds the directory for the rest of the bake. finish is called only after the manifest is
  // written, so every earlier failure returns without it.
  OSTREVANE_TRY(parallel_bake::OutputDirectory out,
                parallel_bake::OutputDirectory::open_bake(request.out_dir, ids));

  parallel_bake::AreaBakeOptions options;
  options.jobs = request.jobs;
  options.out_dir = request.out_dir;
  options.floats = request.floats;
  // A pool of its own for this call, separate from the idle sets of bake; its skip log supplies
  // the three skipped counts below.
  parallel_bake::CachePool caches;
  const bake::BakeInputs inputs{world_.region, world_.portal, world_.cell,
                                scenery::maths_library(request.maths)};
  OSTREVANE_TRY(parallel_bake::AreaBakeResult result,
                parallel_bake::bake_area(inputs, ids, options, caches));
  // The provenance records the version, both archive paths and the float form.
  OSTREVANE_TRY(std::vector<bake_manifest::ManifestField> provenance,
                bake_manifest::bake_provenance(
                    {OSTREVANE_VERSION, world_.portal_path, world_.cell_path, request.floats}));

  bake_manifest::Manifest manifest = bake_manifest::make_manifest(
      std::move(result.rows), std::string(scenery::maths_name(request.maths)));
  manifest.provenance = std::move(provenance);
  OSTREVANE_TRY_VOID(bake_manifest::write_manifest_file(request.out_dir, manifest));
  out.finish();

  // Skips are counted by record kind over every landblock of the area.
  const bake::SkipLog skipped = caches.skipped();
  DirectoryBake baked;
  baked.manifest_path =
      platform::join_path(request.out_dir, std::string(bake_manifest::kManifestFileName));
  baked.landblocks = manifest.landblocks.size();
  baked.placements = manifest.total;
  baked.text_digest = manifest.all_text_digest;
  baked.bits_digest = manifest.all_bits_digest;
  baked.skipped_landblocks = skipped.count(bake::RecordKind::kLandblock);
  baked.skipped_scenes = skipped.count(bake::RecordKind::kScene);
  baked.skipped_models = skipped.count(bake::RecordKind::kModel);
  return baked;
}

std::expected<std::string, ErrorChain> World::record_json(
    std::uint32_t id, std::optional<inspect::RecordKind> kind) const {
  // A kind named by the caller wins over the one implied by the id. With neither, chosen stays
  // empty: the portal path is then used in where, and the error below is returned before any
  // fetch.
  const std::optional<inspect::RecordKind> implied = inspect::record_kind_of_id(id);
  const std::optional<inspect::RecordKind> chosen = kind ? kind : implied;
  const bool cell = chosen && in_cell_archive(*chosen);
  const std::string& path = cell ? world_.cell_path : world_.portal_path;
  const std::string where = hex_id(id) + " from " + dat::lossy_utf8(path);
  if (!chosen) {
    return std::unexpected(ErrorChain("no record kind for id " + hex_id(id) + ": show knows " +
                                      inspect::known_kinds_text() + "; name one with kind=KIND")
                               .context("show " + where));
  }
  auto bytes = (cell ? world_.cell : world_.portal).get_file(id);
  if (!bytes) return std::unexpected(ErrorChain::from(bytes.error()).context("fetch " + where));
  // A kind named by the caller must account for every byte, as ostrevane-dat show --as does.
  const auto trailing = kind ? inspect::TrailingBytes::kRefused : inspect::TrailingBytes::kIgnored;
  std::string json;
  // The writer hands the JSON over in pieces, which are joined into one string.
  const auto written = inspect::write_record_json(
      *chosen, *bytes, inspect::JsonLayout::kCompact,
      [&json](std::string_view piece) { json.append(piece); }, trailing);
  if (!written) {
    return std::unexpected(
        ErrorChain::from(written.error())
            .context("decode " + where + " as " + std::string(inspect::record_kind_name(*chosen))));
  }
  return json;
}

}  // namespace ostrevane::python
