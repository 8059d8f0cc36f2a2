/*
 * Resolves scene ids to object lists through two maps: by_id_ answers a repeated id at once, and
 * by_bytes_ parses each distinct stored record once. Ids whose entries name the same bytes
 * therefore share one parsed scene, or one failure text.
 */
#include "bake/scene_cache.h"

#include "bake/record_fetch.h"

namespace ostrevane::bake {

const std::vector<formats::ObjectDesc>* SceneCache::lookup(const dat::DatDatabase& portal,
                                                           std::uint32_t id) {
  if (auto it = by_id_.find(id); it != by_id_.end()) return it->second;

  const std::vector<formats::ObjectDesc>* objects = nullptr;
  std::string failure;
  if (const dat::DatFileEntry* entry = portal.find(id)) {
    auto [it, fresh] = by_bytes_.try_emplace(StoredBytes::of(*entry));
    Parsed& parsed = it->second;
    if (fresh) {
      auto scene = fetch_entry<formats::Scene>(portal, *entry);
      if (scene) {
        parsed.scene = std::move(*scene);
      } else {
        parsed.failure = std::move(scene).error();
      }
    }
    if (parsed.scene) {
      objects = &parsed.scene->objects;
    } else {
      failure = parsed.failure;
    }
  } else {
    failure = error_chain::display_prefixed_ids(dat::DatError::not_found(id));
  }
  if (objects == nullptr && skipped_ != nullptr) {
    skipped_->add(RecordKind::kScene, id, std::move(failure));
  }
  // A null result is cached as well, so a missing or failed id is logged once and never looked up
  // again.
  by_id_.emplace(id, objects);
  return objects;
}

}  // namespace ostrevane::bake
