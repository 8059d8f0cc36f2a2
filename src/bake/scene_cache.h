// Scenes by id for one bake run, fetched from the portal archive and parsed once per distinct
// stored bytes: ids whose entries name the same bytes share one parsed scene. Failures are
// remembered like successes: an id that failed is not read again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "bake/skip_log.h"
#include "bake/stored_bytes.h"
#include "dat/dat_database.h"
#include "formats/scene.h"

namespace ostrevane::bake {

class SceneCache {
 public:
  // Failures are logged as skipped scenes in `skipped` when given.
  explicit SceneCache(SkipLog* skipped = nullptr) : skipped_(skipped) {}
  SceneCache(const SceneCache&) = delete;
  SceneCache& operator=(const SceneCache&) = delete;

  // The scene's objects, or null when the file is missing, unreadable or does not parse. The
  // list stays valid, unchanged, for the life of the cache.
  const std::vector<formats::ObjectDesc>* lookup(const dat::DatDatabase& portal, std::uint32_t id);

  // How many scene records were fetched and parsed (or failed) so far.
  std::size_t records_read() const noexcept { return by_bytes_.size(); }

 private:
  struct Parsed {
    std::optional<formats::Scene> scene;
    std::string failure;  // why there is no scene
  };

  SkipLog* skipped_;
  std::unordered_map<std::uint32_t, const std::vector<formats::ObjectDesc>*> by_id_;
  std::unordered_map<StoredBytes, Parsed, StoredBytesHash> by_bytes_;
};

}  // namespace ostrevane::bake
