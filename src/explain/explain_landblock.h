// One landblock of the archives baked with a trace recorder listening: the trace of every step,
// from the code that bakes.
#pragma once

#include <cstdint>
#include <expected>
#include <vector>

#include "bake/landblock_bake.h"
#include "error_chain/error_chain.h"
#include "explain/trace.h"

namespace ostrevane::explain {

struct ExplainedLandblock {
  std::vector<TraceStep> steps;                // those the filter keeps
  std::vector<scenery::Placement> placements;  // the bake's, whatever the filter
};

// Bakes landblock `id` as the tools do (bake::bake_landblock_from_archives_with_ground) and
// records its trace. Fails when the landblock's terrain record is missing or does not read: a
// landblock without terrain has nothing to explain.
[[nodiscard]] std::expected<ExplainedLandblock, error_chain::ErrorChain> explain_landblock(
    const bake::BakeInputs& inputs, std::uint16_t id, const TraceFilter& filter = {});

}  // namespace ostrevane::explain
