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

// `name` inside `directory`; an empty directory leaves the name relative.
std::string join_path(std::string_view directory, std::string_view name);

// Creates `path` and its missing parents; an existing directory is fine. The error is the
// operating system's text, without context.
std::expected<void, tools::ToolError> create_dir_all(const std::string& path);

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
