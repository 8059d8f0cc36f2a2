// scenery-bake-determinism: bakes the scenery of the 13 × 13 ring of landblocks around 0xA9B4
// twice in one process, writes every placement of both runs as JSON lines, and reports whether
// the runs are byte-identical. Arguments are ignored; configuration is by environment only.
#include <cstdio>
#include <cstdlib>
#include <expected>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "bake/archive_location.h"
#include "bake/landblock_file.h"
#include "bake/open_world.h"
#include "bake/ring_bake.h"
#include "bake/run_comparison.h"
#include "dat/dat_database.h"
#include "dat/text_decode.h"
#include "dat/try.h"
#include "formats/region.h"
#include "platform/process.h"
#include "tools/tool_error.h"

namespace {

using ostrevane::tools::ToolError;
namespace bake = ostrevane::bake;
namespace dat = ostrevane::dat;
namespace formats = ostrevane::formats;
namespace platform = ostrevane::platform;

// The locations this build was configured with.
const bake::Locations kLocations = {
    OSTREVANE_DATA_DIR,
    OSTREVANE_SHARED_DATA_DIR,
    OSTREVANE_DEFAULT_OUT_DIR,
};

void print(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

std::expected<void, ToolError> run() {
  // Both variables are read, and both candidate lists built, before either is searched.
  bake::Environment environment;
  environment.portal_dat = platform::environment_variable("OSTREVANE_PORTAL_DAT");
  environment.cell_dat = platform::environment_variable("OSTREVANE_CELL_DAT");
  const bake::Candidates portal_candidates =
      bake::archive_candidates(environment.portal_dat, bake::kPortalFileName, kLocations);
  const bake::Candidates cell_candidates =
      bake::archive_candidates(environment.cell_dat, bake::kCellFileName, kLocations);
  OSTREVANE_TRY(const std::string portal_path, bake::locate(portal_candidates));
  OSTREVANE_TRY(const std::string cell_path, bake::locate(cell_candidates));
  print("scenery-bake-determinism: portal=" + dat::lossy_utf8(portal_path) +
        " cell=" + dat::lossy_utf8(cell_path) + "\n");

  OSTREVANE_TRY(const dat::DatDatabase portal, bake::open_archive(portal_path, "open portal"));
  OSTREVANE_TRY(const dat::DatDatabase cell, bake::open_archive(cell_path, "open cell"));
  OSTREVANE_TRY(const formats::Region region, bake::load_region(portal));

  const std::vector<std::uint16_t> ids = bake::ring_landblock_ids();
  const std::string count = std::to_string(ids.size());
  print("scenery-bake-determinism: baking 13\u00d713 = " + count + " LBs (run 1)\n");
  const bake::RingLines run1 = bake::bake_ring_to_lines(region, portal, cell, ids);
  print("scenery-bake-determinism: baking 13\u00d713 = " + count + " LBs (run 2)\n");
  const bake::RingLines run2 = bake::bake_ring_to_lines(region, portal, cell, ids);

  environment.determinism_out = platform::environment_variable("OSTREVANE_DETERMINISM_OUT");
  OSTREVANE_TRY_VOID(bake::write_runs(bake::output_directory(environment, kLocations), run1, run2));
  std::string report;
  auto verdict = bake::compare_runs(run1, run2, report);
  print(report);
  return verdict;
}

}  // namespace

int main() {
  platform::use_binary_standard_streams();
  try {
    if (auto outcome = run(); !outcome) return ostrevane::tools::report_failure(outcome.error());
    return 0;
  } catch (const std::bad_alloc&) {
    return ostrevane::tools::report_out_of_memory();
  }
}
