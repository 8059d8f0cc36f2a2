// A world as the Python module holds it: both archives open and the region read, and what the
// module does with them. Nothing here knows of Python: every failure is a value, which the
// bindings (module.cpp) raise as ostrevane.Error. The operations only read the archives, so that
// several threads may use one world at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "area/area.h"
#include "bake/landblock_bake.h"
#include "bake/open_world.h"
#include "error_chain/error_chain.h"
#include "inspect/record_kind.h"
#include "landblock_files/placement_line.h"
#include "scenery/bake_landblock.h"
#include "scenery/maths_library.h"

namespace ostrevane::python {

// A bake of an area into a directory, as ostrevane-scenery bake makes it.
struct DirectoryBakeRequest {
  area::Rectangle area;
  std::string out_dir;
  std::size_t jobs = 1;
  scenery::MathsChoice maths = scenery::MathsChoice::kSystem;
  landblock_files::FloatForm floats = landblock_files::FloatForm::kSix;
};

// What such a bake wrote: the manifest's path and its `all` row, and the records the bake went
// on without.
struct DirectoryBake {
  std::string manifest_path;
  std::size_t landblocks = 0;
  std::uint64_t placements = 0;
  std::string text_digest;
  std::string bits_digest;
  std::size_t skipped_landblocks = 0;
  std::size_t skipped_scenes = 0;
  std::size_t skipped_models = 0;
};

class World {
 public:
  // Opens the archives at the two paths (UTF-8, used as given) and reads the region, with the
  // errors of the tools: each names its file.
  [[nodiscard]] static std::expected<World, error_chain::ErrorChain> open(std::string portal_path,
                                                                          std::string cell_path);

  const std::string& portal_path() const noexcept { return world_.portal_path; }
  const std::string& cell_path() const noexcept { return world_.cell_path; }

  // The placements of landblock `id` (0xXXYY) in the order of its file. Never fails: a landblock
  // without terrain has none. The scenes and models read stay in caches kept for the next bakes,
  // one set for each bake running at once (results never depend on what the caches hold).
  std::vector<scenery::Placement> bake(std::uint16_t id, scenery::MathsChoice maths) const;

  // Bakes the area into the directory (created when missing) as ostrevane-scenery bake does,
  // through the same libraries: the same landblock files and the same manifest, byte for byte,
  // for the same archive paths. Fails as the tool does: an area where the cell archive has no
  // terrain, a directory that cannot be created, is being written by another bake or holds what
  // no bake wrote, a file that cannot be written, an archive that cannot be read to its end.
  [[nodiscard]] std::expected<DirectoryBake, error_chain::ErrorChain> bake_directory(
      const DirectoryBakeRequest& request) const;

  // The record `id` as one line of JSON, as ostrevane-dat show writes it, read as `kind` when
  // given (then every byte must belong to the record), else as the kind its id implies; from the
  // cell archive when that kind is a landblock's terrain or information, else from the portal
  // archive. Fails with ostrevane-dat's chain: no kind for the id, a record that cannot be
  // fetched or decoded.
  [[nodiscard]] std::expected<std::string, error_chain::ErrorChain> record_json(
      std::uint32_t id, std::optional<inspect::RecordKind> kind) const;

 private:
  // The caches not in use by a bake.
  struct IdleCaches {
    std::mutex mutex;
    std::vector<std::unique_ptr<bake::BakeCaches>> sets;
  };

  explicit World(bake::OpenWorld world)
      : world_(std::move(world)), idle_caches_(std::make_unique<IdleCaches>()) {}

  bake::OpenWorld world_;
  std::unique_ptr<IdleCaches> idle_caches_;
};

}  // namespace ostrevane::python
