/*
 * Picks the scene a terrain vertex places. scene_ids_of follows the terrain word's type and
 * selector through the region's terrain and scene descriptions to a list of scene ids.
 * vertex_scene turns the landblock and vertex into a global position, and scene_index uses that
 * position's hash to pick one entry of the list.
 */
#include "scenery/scene_choice.h"

#include "scenery/internal/position_hash.h"
#include "scenery/internal/saturating_cast.h"

namespace ostrevane::scenery {

const std::vector<std::uint32_t>* scene_ids_of(const formats::Region& region,
                                               std::uint16_t terrain_word) {
  if (!region.scene_desc) return nullptr;
  // Bits 2–6 of the word are the terrain type and bits 11–15 the selector, each 0..31; for
  // example, word 0x0814 gives type 5 and selector 1.
  const std::uint32_t terrain_type = (terrain_word >> 2) & 0x1F;
  const std::uint32_t selector = terrain_word >> 11;
  const auto& terrain_types = region.terrain_desc.terrain_types;
  // Each index is checked against its table before use, so a word that names nothing yields null
  // instead of reading past a vector.
  if (terrain_type >= terrain_types.size()) return nullptr;
  const auto& scene_type_indices = terrain_types[terrain_type].scene_type_indices;
  if (selector >= scene_type_indices.size()) return nullptr;
  const std::uint32_t scene_type = scene_type_indices[selector];
  const auto& scene_types = region.scene_desc->scene_types;
  if (scene_type >= scene_types.size()) return nullptr;
  return &scene_types[scene_type].scene_ids;
}

std::size_t scene_index(std::size_t scene_count, std::uint32_t global_x, std::uint32_t global_y) {
  // the index is forced into range whatever the rounding
  // and compared in 64 bits, so that a 32-bit build cannot cut a large draw into range
  const std::uint64_t k = saturating_cast<std::uint64_t>(
      static_cast<double>(scene_count) * unit_random(scene_hash(global_x, global_y)));
  // A product that lands on or above scene_count falls back to index 0, not to the last scene.
  return k < scene_count ? static_cast<std::size_t>(k) : 0;
}

std::optional<std::uint32_t> vertex_scene(const formats::Region& region, std::uint16_t landblock_id,
                                          std::uint32_t vx, std::uint32_t vy,
                                          std::uint16_t terrain_word) {
  const std::vector<std::uint32_t>* scene_ids = scene_ids_of(region, terrain_word);
  // The empty check is what keeps scene_index's count from being 0.
  if (scene_ids == nullptr || scene_ids->empty()) return std::nullopt;
  // The high byte of the id is X and the low byte is Y, at 8 vertices per landblock: vertex (3, 5)
  // of 0x1234 is global (147, 421). Vertex 8 of one landblock and vertex 0 of the next have the
  // same global position, so they pick the same scene.
  const std::uint32_t global_x =
      8 * std::uint32_t{static_cast<std::uint8_t>(landblock_id >> 8)} + vx;
  const std::uint32_t global_y = 8 * std::uint32_t{static_cast<std::uint8_t>(landblock_id)} + vy;
  return (*scene_ids)[scene_index(scene_ids->size(), global_x, global_y)];
}

}  // namespace ostrevane::scenery
