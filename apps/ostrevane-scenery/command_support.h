// What the subcommands of ostrevane-scenery share: opening the world they bake, the landblocks
// of the area asked for, the output directory, and messages on standard error.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "bake/open_world.h"
#include "command_line/standard_streams.h"
#include "error_chain/error_chain.h"
#include "ostrevane-scenery/bake_command.h"

namespace ostrevane::scenery_tool {

// Writes `text` to standard error at once.
inline void print(std::string_view text) { command_line::write_standard_error(text); }

// Finds both archives (a variable naming a missing file is an error), prints
// "ostrevane-scenery: portal={path} cell={path}" on standard error, opens them and reads the
// region; every error names its file.
[[nodiscard]] std::expected<bake::OpenWorld, error_chain::ErrorChain> open_world(
    const ArchiveOptions& archives, const Context& context);

// The landblocks of the area, in id order. Fails, naming the cell archive and what it holds, when
// none of them has a terrain record there.
[[nodiscard]] std::expected<std::vector<std::uint16_t>, error_chain::ErrorChain> area_ids(
    const AreaOptions& area, const bake::OpenWorld& world);

// Creates the directory and its parents; the failure names the path.
[[nodiscard]] std::expected<void, error_chain::ErrorChain> create_out_dir(const std::string& path);

}  // namespace ostrevane::scenery_tool
