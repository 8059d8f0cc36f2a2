#include "bake/scene_cache.h"

#include "bake/fetch_record.h"

namespace ostrevane::bake {

const std::vector<formats::ObjectDesc>* SceneCache::lookup(const dat::DatDatabase& portal,
                                                           std::uint32_t id) {
  auto it = scenes_.find(id);
  if (it == scenes_.end()) it = scenes_.emplace(id, fetch_record<formats::Scene>(portal, id)).first;
  return it->second ? &it->second->objects : nullptr;
}

}  // namespace ostrevane::bake
