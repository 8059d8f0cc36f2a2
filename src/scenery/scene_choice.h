// Which scene a terrain vertex places: its terrain word names a list of scenes, and a hash of
// the vertex's global position picks one of them. The bake and the tools that explain a
// placement share this one choice.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "formats/region.h"

namespace ostrevane::scenery {

// The scene ids a terrain word may draw from, or null when its terrain type, scene selector or
// scene type index is out of range, or the region has no scene description.
const std::vector<std::uint32_t>* scene_ids_of(const formats::Region& region,
                                               std::uint16_t terrain_word);

// The index, in `scene_count` scenes, that the vertex at global vertex position (global_x,
// global_y) picks (0 when the draw rounds out of range). `scene_count` must not be 0.
std::size_t scene_index(std::size_t scene_count, std::uint32_t global_x, std::uint32_t global_y);

// The scene the vertex (vx, vy) (0..8 each) of landblock `landblock_id` (0xXXYY) places, given
// its terrain word; nothing when the word names no scene.
std::optional<std::uint32_t> vertex_scene(const formats::Region& region, std::uint16_t landblock_id,
                                          std::uint32_t vx, std::uint32_t vy,
                                          std::uint16_t terrain_word);

}  // namespace ostrevane::scenery
