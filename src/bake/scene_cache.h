// Scenes by id for one ring bake, fetched from the portal archive and parsed once each.
// Failures are remembered like successes: an id that failed is not read again.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "dat/dat_database.h"
#include "formats/scene.h"

namespace ostrevane::bake {

class SceneCache {
 public:
  // The scene's objects, or null when the file is missing, unreadable or does not parse. The
  // list stays valid, unchanged, for the life of the cache.
  const std::vector<formats::ObjectDesc>* lookup(const dat::DatDatabase& portal, std::uint32_t id);

 private:
  std::unordered_map<std::uint32_t, std::optional<formats::Scene>> scenes_;
};

}  // namespace ostrevane::bake
