// make-demo-world: writes the demo world's portal and cell archives.
//
//   make-demo-world [--full] [--seed N] [DIRECTORY]
//
// DIRECTORY defaults to the project data directory, the first place scenery-bake-determinism
// looks for its archives. --full writes every landblock of the 256 × 256 world (for benchmarks)
// instead of the 13 × 13 ring. Exit status 0 on success, 1 with an "Error: " report on failure,
// 2 with a message naming the argument on a usage error.
#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>
#include <string>

#include "command_line/command_line.h"
#include "demo_world/demo_world.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "tools/tool_error.h"
#include "tools/unsigned_text.h"
#include "write/archive_writer.h"

namespace {

namespace command_line = ostrevane::command_line;
namespace platform = ostrevane::platform;

int run(int argc, char** argv) {
  ostrevane::demo::DemoWorldOptions options;
  CLI::App app{"Writes client_portal.dat and client_cell_1.dat of the demo world into DIRECTORY."};
  command_line::set_up(app, "make-demo-world");
  app.add_flag("--full", options.full_world,
               "Every landblock of the 256 x 256 world, not only the 13 x 13 ring");
  std::optional<std::string> seed_text;
  app.add_option("--seed", seed_text,
                 "Another world: N in decimal digits or 0x and hexadecimal digits, at most "
                 "2^64 - 1");
  std::string directory = OSTREVANE_DATA_DIR;
  app.add_option("DIRECTORY", directory,
                 "Where to write the archives (default: " OSTREVANE_DATA_DIR ")");
  if (const auto exit_status = command_line::parse(app, argc, argv)) {
    return *exit_status;
  }
  if (seed_text) {
    const auto seed = ostrevane::tools::parse_unsigned_64(*seed_text);
    if (!seed) {
      return command_line::usage_error(
          app, "--seed: '" + *seed_text +
                   "' is not a number in decimal digits or 0x and hexadecimal digits from "
                   "0 to 2^64 - 1");
    }
    options.seed = *seed;
  }

  const ostrevane::demo::DemoWorld world = ostrevane::demo::make_demo_world(options);
  const std::filesystem::path directory_path = platform::path_from_utf8(directory);
  std::error_code error;
  std::filesystem::create_directories(directory_path, error);
  if (error) {
    std::fprintf(stderr, "Error: create %s: %s\n", platform::utf8_from_path(directory_path).c_str(),
                 error.message().c_str());
    return 1;
  }
  const struct {
    const char* name;
    const std::vector<std::uint8_t>& bytes;
    std::size_t entries;
  } archives[] = {{"client_portal.dat", world.portal, world.portal_entries},
                  {"client_cell_1.dat", world.cell, world.cell_entries}};
  for (const auto& archive : archives) {
    const std::filesystem::path path = directory_path / archive.name;
    const std::string shown = platform::utf8_from_path(path);
    if (auto saved = ostrevane::write::save_file(path, archive.bytes); !saved) {
      std::fprintf(stderr, "Error: write %s: %s\n", shown.c_str(), saved.error().text().c_str());
      return 1;
    }
    std::printf("make-demo-world: %s (%zu entries, %zu bytes)\n", shown.c_str(), archive.entries,
                archive.bytes.size());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  platform::use_binary_standard_streams();
  try {
    platform::Arguments arguments(argc, argv);
    return run(arguments.count(), arguments.values());
  } catch (const std::bad_alloc&) {
    return ostrevane::tools::report_out_of_memory();
  }
}
