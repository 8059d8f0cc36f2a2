/*
 * Names and writes the per-landblock placement files: write_runs creates the run1 and run2
 * directories under the output, then hands each landblock's lines to write_lines, which joins the
 * landblock's file name to the directory and writes the whole text through write_file_whole. Any
 * failure stops the writing at once, so files already written stay on disk.
 */
#include "bake/landblock_file.h"

#include <span>

#include "dat/strings.h"
#include "dat/text_decode.h"
#include "platform/file_system.h"
#include "platform/paths.h"

namespace ostrevane::bake {

std::string landblock_file_name(std::uint16_t id) {
  // For id 0x00A1 this gives 0x00A1.scenery.jsonl, always four digits whatever the id.
  return "0x" + dat::hex_upper(id, 4) + ".scenery.jsonl";
}

std::expected<void, tools::ToolError> write_file_whole(const std::string& path,
                                                       std::string_view content) {
  // A new file is readable and writable by all, less the umask.
  auto written = platform::write_file(platform::path_from_utf8(path),
                                      std::as_bytes(std::span(content.data(), content.size())),
                                      std::filesystem::perms{0666});
  if (!written) {
    return std::unexpected(
        tools::ToolError::from(written.error()).context("write " + dat::lossy_utf8(path)));
  }
  return {};
}

std::expected<void, tools::ToolError> write_lines(std::string_view directory,
                                                  const LandblockLines& lines) {
  return write_file_whole(platform::join_path(directory, landblock_file_name(lines.id)),
                          lines.text);
}

std::expected<void, tools::ToolError> write_runs(const std::string& out, const RingLines& run1,
                                                 const RingLines& run2) {
  const std::string dir1 = platform::join_path(out, "run1");
  const std::string dir2 = platform::join_path(out, "run2");
  // Both directories exist before any file is written; a failure here carries the system's error
  // without a path context.
  for (const std::string& dir : {dir1, dir2}) {
    if (auto created = platform::create_directories(dir); !created) {
      return std::unexpected(tools::ToolError::from(created.error()));
    }
  }
  for (const LandblockLines& lines : run1) {
    if (auto written = write_lines(dir1, lines); !written) return written;
  }
  for (const LandblockLines& lines : run2) {
    if (auto written = write_lines(dir2, lines); !written) return written;
  }
  return {};
}

}  // namespace ostrevane::bake
