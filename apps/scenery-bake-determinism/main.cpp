// scenery-bake-determinism: bakes the scenery of the 13 × 13 ring of landblocks around 0xA9B4
// twice in one process, writes every placement of both runs as JSON lines, and reports whether
// the runs are byte-identical. Arguments are ignored; configuration is by environment only.
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "area/area.h"
#include "bake/archive_location.h"
#include "bake/open_world.h"
#include "command_line/report.h"
#include "command_line/standard_streams.h"
#include "command_line/tool_main.h"
#include "dat/dat_database.h"
#include "dat/text_decode.h"
#include "dat/try.h"
#include "error_chain/error_chain.h"
#include "formats/region.h"
#include "platform/process.h"
#include "scenery-bake-determinism/ring_run.h"
#include "scenery-bake-determinism/run_comparison.h"
#include "scenery-bake-determinism/run_output.h"

namespace {

using ostrevane::error_chain::ErrorChain;
namespace bake = ostrevane::bake;
namespace command_line = ostrevane::command_line;
namespace dat = ostrevane::dat;
namespace determinism_tool = ostrevane::determinism_tool;
namespace formats = ostrevane::formats;
namespace platform = ostrevane::platform;

// The locations this build was configured with, the shared one found beside the executable.
bake::Locations built_in_locations() {
  // When the executable path is unavailable, only the configured shared directory is offered.
  const auto executable = platform::executable_path();
  return {OSTREVANE_DATA_DIR,
          bake::shared_data_dir_beside(executable ? std::optional(*executable) : std::nullopt,
                                       OSTREVANE_SHARED_DATA_FROM_EXECUTABLE,
                                       OSTREVANE_SHARED_DATA_DIR)};
}
// This is passed to output_directory as the fallback for when the output variable is not set.
constexpr const char* kDefaultOutputDirectory = OSTREVANE_DEFAULT_OUT_DIR;

// Progress and the report go to standard error, which keeps standard output free.
void print(std::string_view text) { command_line::write_standard_error(text); }

[[nodiscard]] std::expected<void, ErrorChain> run() {
  // Both variables are read, and both candidate lists built, before either is searched.
  const bake::Locations locations = built_in_locations();
  bake::Environment environment;
  environment.portal_dat = platform::environment_variable("OSTREVANE_PORTAL_DAT");
  environment.cell_dat = platform::environment_variable("OSTREVANE_CELL_DAT");
  // Each list is built from its variable, the archive's file name and the built-in locations.
  // locate then picks a path from that list or fails the run.
  const bake::Candidates portal_candidates =
      bake::archive_candidates(environment.portal_dat, bake::kPortalFileName, locations);
  const bake::Candidates cell_candidates =
      bake::archive_candidates(environment.cell_dat, bake::kCellFileName, locations);
  // The portal archive is located first, so a missing portal is the error reported even when the
  // cell is missing too.
  OSTREVANE_TRY(const std::string portal_path, bake::locate(portal_candidates));
  OSTREVANE_TRY(const std::string cell_path, bake::locate(cell_candidates));
  print("scenery-bake-determinism: portal=" + dat::lossy_utf8(portal_path) +
        " cell=" + dat::lossy_utf8(cell_path) + "\n");

  OSTREVANE_TRY(const dat::DatDatabase portal, bake::open_archive(portal_path, "open portal"));
  OSTREVANE_TRY(const dat::DatDatabase cell, bake::open_archive(cell_path, "open cell"));
  // The region record comes from the portal archive and is shared by both runs.
  OSTREVANE_TRY(const formats::Region region, bake::load_region(portal));

  const bake::BakeInputs inputs{region, portal, cell};
  const std::vector<std::uint16_t> ids = ostrevane::area::landblock_ids(ostrevane::area::kRing);
  const std::string count = std::to_string(ids.size());
  print("scenery-bake-determinism: baking 13\u00d713 = " + count + " LBs (run 1)\n");
  // Both runs take the same const inputs and the same ring of ids, so only the baking itself can
  // make their lines differ.
  const determinism_tool::RunLines run1 = determinism_tool::bake_run(inputs, ids);
  print("scenery-bake-determinism: baking 13\u00d713 = " + count + " LBs (run 2)\n");
  const determinism_tool::RunLines run2 = determinism_tool::bake_run(inputs, ids);

  const std::string out = determinism_tool::output_directory(
      platform::environment_variable(determinism_tool::kOutputVariable), kDefaultOutputDirectory);
  // Both runs are written before they are compared, so the files are there to inspect even when
  // the comparison fails.
  OSTREVANE_TRY_VOID(determinism_tool::write_runs(out, run1, run2));
  std::string report;
  // compare_runs fills report and returns the verdict. The report is printed in either case, and
  // the verdict becomes the result of run.
  auto verdict = determinism_tool::compare_runs(run1, run2, report);
  print(report);
  return verdict;
}

int run_tool(int, char**) {
  // Arguments are not passed on. A failure's chain goes to report_failure, whose value becomes the
  // exit code; success exits with 0.
  if (auto outcome = run(); !outcome) return command_line::report_failure(outcome.error());
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return command_line::run_main(argc, argv, run_tool); }
