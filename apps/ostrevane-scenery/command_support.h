// What the subcommands of ostrevane-scenery share: opening the world they bake, the landblocks
// of the area asked for, the output directory, and messages on standard error.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "area/manifest.h"
#include "bake/open_world.h"
#include "ostrevane-scenery/bake_command.h"
#include "tools/tool_error.h"

namespace ostrevane::scenery_tool {

// Writes `text` to standard error at once.
void print(std::string_view text);

// Finds and opens both archives and reads the region, with the determinism tool's contexts.
std::expected<bake::OpenWorld, tools::ToolError> open_world(const ArchiveOptions& archives,
                                                            const Context& context);

// The landblocks of the area, in id order.
std::vector<std::uint16_t> area_ids(const AreaOptions& area, const dat::DatDatabase& cell);

// Creates the directory and its parents; the failure names the path.
std::expected<void, tools::ToolError> create_out_dir(const std::string& path);

// Writes DIR/manifest.tsv.
std::expected<void, tools::ToolError> write_manifest(const std::string& out_dir,
                                                     const area::Manifest& manifest);

}  // namespace ostrevane::scenery_tool
