// make-demo-world: writes the demo world's portal and cell archives.
//
//   make-demo-world [--full] [--seed N] [DIRECTORY]
//
// DIRECTORY defaults to the project data directory, the first place scenery-bake-determinism
// looks for its archives; a build without one (the installed package's) needs it named. --full
// writes every landblock of the 256 × 256 world (for benchmarks) instead of the 13 × 13 ring. Exit
// status 0 on success, 1 with an "Error: " report on failure, 2 with a message naming the argument
// on a usage error.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "command_line/command_line.h"
#include "command_line/report.h"
#include "command_line/standard_streams.h"
#include "command_line/tool_main.h"
#include "command_line/unsigned_text.h"
#include "dat/text_decode.h"
#include "dat/try.h"
#include "demo_world/demo_world.h"
#include "error_chain/error_chain.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "write/archive_writer.h"

namespace {

namespace command_line = ostrevane::command_line;
namespace dat = ostrevane::dat;
namespace demo_world = ostrevane::demo_world;
namespace platform = ostrevane::platform;
using ostrevane::error_chain::ErrorChain;

// Writes both archives of `world` into `directory`, creating it and its parents.
[[nodiscard]] std::expected<void, ErrorChain> write_world(const demo_world::DemoWorld& world,
                                                          const std::string& directory) {
  if (auto created = platform::create_directories(directory); !created) {
    return std::unexpected(
        ErrorChain::from(created.error()).context("create " + dat::lossy_utf8(directory)));
  }
  const struct {
    const char* name;
    const std::vector<std::uint8_t>& bytes;
    std::size_t entries;
  } archives[] = {{"client_portal.dat", world.portal, world.portal_entries},
                  {"client_cell_1.dat", world.cell, world.cell_entries}};
  for (const auto& archive : archives) {
    const std::string path = platform::join_path(directory, archive.name);
    const std::string shown = dat::lossy_utf8(path);
    if (auto saved = ostrevane::write::save_file(platform::path_from_utf8(path), archive.bytes);
        !saved) {
      return std::unexpected(ErrorChain::from(saved.error()).context("write " + shown));
    }
    OSTREVANE_TRY_VOID(command_line::write_standard_output(
        "make-demo-world: " + shown + " (" + std::to_string(archive.entries) + " entries, " +
        std::to_string(archive.bytes.size()) + " bytes)\n"));
  }
  return command_line::flush_standard_output();
}

int run(int argc, char** argv) {
  demo_world::DemoWorldOptions options;
  CLI::App app{"Writes client_portal.dat and client_cell_1.dat of the demo world into DIRECTORY."};
  command_line::set_up(app, "make-demo-world");
  app.add_flag("--full", options.full_world,
               "Every landblock of the 256 x 256 world, not only the 13 x 13 ring");
  std::optional<std::string> seed_text;
  app.add_option("--seed", seed_text,
                 "Another world: N in decimal digits or 0x and hexadecimal digits, at most "
                 "2^64 - 1");
  std::string directory = OSTREVANE_DATA_DIR;
  // A build without a project data directory (the installed package's) has no default.
  if (directory.empty()) {
    app.add_option("DIRECTORY", directory, "Where to write the archives")->required();
  } else {
    app.add_option("DIRECTORY", directory,
                   "Where to write the archives (default: " OSTREVANE_DATA_DIR ")");
  }
  if (const auto exit_status = command_line::parse(app, argc, argv)) {
    return *exit_status;
  }
  if (seed_text) {
    const auto seed = command_line::parse_unsigned_64(*seed_text);
    if (!seed) {
      return command_line::usage_error(
          app, "--seed: '" + *seed_text +
                   "' is not a number in decimal digits or 0x and hexadecimal digits from "
                   "0 to 2^64 - 1");
    }
    options.seed = *seed;
  }
  const demo_world::DemoWorld world = demo_world::make_demo_world(options);
  if (auto written = write_world(world, directory); !written) {
    return command_line::report_failure(written.error());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return command_line::run_main(argc, argv, run); }
