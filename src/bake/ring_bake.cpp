/*
 * Lists the ring's landblocks and bakes each into its lines, one shared set of caches serving them
 * all in the given order.
 */
#include "bake/ring_bake.h"

#include "bake/landblock_bake.h"

namespace ostrevane::bake {

std::vector<std::uint16_t> ring_landblock_ids() {
  std::vector<std::uint16_t> ids;
  ids.reserve(13 * 13);
  // Thirteen x by thirteen y values, x outermost: the first id is 0xA3AE, then 0xA3AF, and the
  // last is 0xAFBA.
  for (std::uint16_t x = 0xA3; x <= 0xAF; ++x) {
    for (std::uint16_t y = 0xAE; y <= 0xBA; ++y) {
      ids.push_back(static_cast<std::uint16_t>(x << 8 | y));
    }
  }
  return ids;
}

RingLines bake_ring_to_lines(const formats::Region& region, const dat::DatDatabase& portal,
                             const dat::DatDatabase& cell, const std::vector<std::uint16_t>& ids) {
  const BakeInputs inputs{region, portal, cell};
  BakeCaches caches;
  RingLines result;
  result.reserve(ids.size());
  for (const std::uint16_t id : ids) {
    result.push_back(landblock_lines(id, bake_landblock(inputs, caches, id)));
  }
  return result;
}

}  // namespace ostrevane::bake
