// The bake of any set of landblocks on several threads. Each worker takes the next landblock,
// bakes it with its own caches, writes its file and digests it into the landblock's own slot of
// the result, so that the files and the manifest are the same for any number of jobs and any
// scheduling. Landblocks stream through: memory holds each worker's caches and the landblock it
// is on, plus one small row per landblock.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bake/landblock_bake.h"
#include "bake/skip_log.h"
#include "bake_manifest/manifest.h"
#include "error_chain/error_chain.h"
#include "landblock_files/placement_line.h"

namespace ostrevane::parallel_bake {

// The caches of a bake's workers, one set per worker. A fresh pool gives a cold run; a pool kept
// from an earlier run of the same inputs gives a warm one. Results never depend on which.
class CachePool {
 public:
  // The caches of worker `index`, made when first asked for.
  bake::BakeCaches& worker(std::size_t index);
  // What every worker's caches could not read, merged.
  bake::SkipLog skipped() const;
  // Scene and model records the workers' caches have fetched and parsed so far.
  std::size_t records_read() const;

 private:
  std::vector<std::unique_ptr<bake::BakeCaches>> caches_;
};

struct Progress {
  std::size_t done = 0;
  std::size_t total = 0;
  std::uint64_t placements = 0;
  std::chrono::steady_clock::duration elapsed{};
};

struct AreaBakeOptions {
  std::size_t jobs = 1;
  // Landblock files go here (the directory must exist); none: nothing is written.
  std::optional<std::string> out_dir;
  // How the landblock files write floats; the manifest's bits digests are the same for both.
  landblock_files::FloatForm floats = landblock_files::FloatForm::kSix;
  // Takes the landblocks from the last to the first instead.
  bool reverse_order = false;
  // Called on the calling thread about ten times a second while the workers run.
  std::function<void(const Progress&)> on_progress;
  // Test seam: changes a landblock's placements after its bake, before its lines are made.
  std::function<void(std::uint16_t id, std::vector<scenery::Placement>& placements)>
      adjust_placements;
};

struct AreaBakeResult {
  std::vector<bake_manifest::ManifestRow> rows;  // one per landblock, in the order of the ids given
  std::uint64_t placements = 0;
  std::chrono::steady_clock::duration elapsed{};
};

// Bakes every landblock of `ids` with `options.jobs` workers drawing on `caches` (one job: on the
// calling thread, no thread started). Fails when a landblock file cannot be written ("write
// {path}") or memory runs out; inside the bake a record that cannot be read only means fewer
// placements, and is logged in the pool.
[[nodiscard]] std::expected<AreaBakeResult, error_chain::ErrorChain> bake_area(
    const bake::BakeInputs& inputs, std::span<const std::uint16_t> ids,
    const AreaBakeOptions& options, CachePool& caches);

}  // namespace ostrevane::parallel_bake
