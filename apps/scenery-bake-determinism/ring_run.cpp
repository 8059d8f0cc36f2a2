/*
 * Bakes each id in turn with one set of caches created per call, turning each baked landblock into
 * its file lines.
 */
#include "scenery-bake-determinism/ring_run.h"

namespace ostrevane::determinism_tool {

RunLines bake_run(const bake::BakeInputs& inputs, std::span<const std::uint16_t> ids) {
  // Shared only by the ids of this one run.
  bake::BakeCaches caches;
  RunLines result;
  result.reserve(ids.size());
  for (const std::uint16_t id : ids) {
    result.push_back(landblock_files::landblock_lines(
        id, bake::bake_landblock_from_archives(inputs, caches, id)));
  }
  return result;
}

}  // namespace ostrevane::determinism_tool
