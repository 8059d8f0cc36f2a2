/*
 * Chooses the output directory and writes both runs under it as run1 and run2. Both directories
 * are created before any file is written, and the first failure in creating, opening or writing
 * stops the rest.
 */
#include "scenery-bake-determinism/run_output.h"

#include "landblock_files/landblock_file.h"
#include "platform/paths.h"

namespace ostrevane::determinism_tool {

std::string output_directory(const std::optional<std::string>& variable,
                             const std::string& built_in) {
  // A set but empty value is returned as it is, not replaced by the built-in directory.
  return variable.value_or(built_in);
}

std::expected<void, error_chain::ErrorChain> write_runs(const std::string& out,
                                                        const RunLines& run1,
                                                        const RunLines& run2) {
  const std::string dir1 = platform::join_path(out, "run1");
  const std::string dir2 = platform::join_path(out, "run2");
  for (const std::string& dir : {dir1, dir2}) {
    if (auto created = platform::create_directories(dir); !created) {
      return std::unexpected(error_chain::ErrorChain::from(created.error()));
    }
  }
  // The pairs hold pointers, so the list copies no directory strings or runs.
  for (const auto& [dir, run] : {std::pair{&dir1, &run1}, std::pair{&dir2, &run2}}) {
    auto files = landblock_files::OutputFiles::open(*dir);
    if (!files) return std::unexpected(std::move(files).error());
    for (const landblock_files::LandblockLines& lines : *run) {
      auto written = landblock_files::write_landblock_file(*files, lines);
      if (!written) return written;
    }
  }
  return {};
}

}  // namespace ostrevane::determinism_tool
