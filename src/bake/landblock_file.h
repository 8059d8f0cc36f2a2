// A landblock's file of placement lines, and the directories that hold them.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "bake/landblock_lines.h"
#include "bake/ring_bake.h"
#include "tools/tool_error.h"

namespace ostrevane::bake {

// "0x" + four upper-case hexadecimal digits + ".scenery.jsonl".
std::string landblock_file_name(std::uint16_t id);

// Creates or truncates the file at `path` and writes `content` whole. Fails with "write {path}"
// caused by the operating system's text.
std::expected<void, tools::ToolError> write_file_whole(const std::string& path,
                                                       std::string_view content);

// Writes the landblock's lines to its file in `directory`, creating or truncating it. Fails with
// "write {path}" caused by the operating system's text.
std::expected<void, tools::ToolError> write_lines(std::string_view directory,
                                                  const LandblockLines& lines);

// Creates run1 and run2 in `out` and writes every landblock file of run 1, then of run 2.
std::expected<void, tools::ToolError> write_runs(const std::string& out, const RingLines& run1,
                                                 const RingLines& run2);

}  // namespace ostrevane::bake
