// The progress line a long bake redraws on a terminal, and the summary it ends with.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "bake/skip_log.h"
#include "parallel_bake/area_bake.h"

namespace ostrevane::scenery_tool {

// Erases the progress line: back to its start, then clear to the end of the line.
inline constexpr std::string_view kClearLine = "\r\x1b[K";

// "  1234/65536 landblocks  56789 placements  2468 landblocks/s  0:26 left", without a line
// break; drawn after a carriage return, it replaces the line before.
std::string progress_line(const parallel_bake::Progress& progress);

// "ostrevane-scenery: baked 169 landblocks, 7569 placements in 0.05 s; skipped 0 landblock,
// 0 scene and 0 model records", without a line break.
std::string summary_line(std::size_t landblocks, std::uint64_t placements,
                         std::chrono::steady_clock::duration elapsed, const bake::SkipLog& skipped);

// One line per skipped record: "  skipped scene 0x12000005: <reason>", each ending in a line
// break.
std::string skipped_lines(const bake::SkipLog& skipped);

}  // namespace ostrevane::scenery_tool
