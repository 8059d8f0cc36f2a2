/*
 * Bakes one landblock with fresh caches and a filtered TraceRecorder attached. It returns the
 * recorded steps with the placements, or an error when the bake produced no terrain.
 */
#include "explain/explain_landblock.h"

#include <string>

namespace ostrevane::explain {
namespace {

std::string hex4(std::uint16_t id) {
  std::string text = "0x";
  for (int shift = 12; shift >= 0; shift -= 4)
    text.push_back("0123456789ABCDEF"[(id >> shift) & 0xF]);
  return text;
}

}  // namespace

std::expected<ExplainedLandblock, error_chain::ErrorChain> explain_landblock(
    const bake::BakeInputs& inputs, std::uint16_t id, const TraceFilter& filter) {
  bake::BakeCaches caches;
  TraceRecorder recorder(filter);
  bake::BakedLandblock baked =
      bake::bake_landblock_from_archives_with_ground(inputs, caches, id, false, &recorder);
  if (!baked.terrain) {
    // The skip log keys a landblock's terrain record as the id in the upper 16 bits with 0xFFFF
    // below, so landblock 0xA9B4 looks for 0xA9B4FFFF.
    const std::uint32_t record = std::uint32_t{id} << 16 | 0xFFFF;
    const auto& logged = caches.skipped.records();
    if (const auto it = logged.find({bake::RecordKind::kLandblock, record}); it != logged.end()) {
      return std::unexpected(error_chain::ErrorChain(it->second)
                                 .context("landblock " + hex4(id) + ": read the terrain record"));
    }
    // No skip was logged for the record, so it is reported as absent rather than unreadable.
    return std::unexpected(
        error_chain::ErrorChain("landblock " + hex4(id) + " has no terrain record"));
  }
  return ExplainedLandblock{.steps = std::move(recorder).take(),
                            .placements = std::move(baked.placements)};
}

}  // namespace ostrevane::explain
