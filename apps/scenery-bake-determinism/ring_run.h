// One run of the determinism tool: the landblocks of the ring, baked one after the other with
// fresh scene and mesh caches into the lines of their files.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "bake/landblock_bake.h"
#include "landblock_files/landblock_lines.h"

namespace ostrevane::determinism_tool {

// The landblocks of one run in order, one entry per id baked.
using RunLines = std::vector<landblock_files::LandblockLines>;

// Bakes every landblock of `ids` in order with fresh caches. Never fails and prints nothing: a
// landblock whose terrain record is missing or unreadable has no lines, one without a readable
// landblock info has no building footprints.
RunLines bake_run(const bake::BakeInputs& inputs, std::span<const std::uint16_t> ids);

}  // namespace ostrevane::determinism_tool
