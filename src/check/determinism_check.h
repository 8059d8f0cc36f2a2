// The determinism check over any area: a plain first run, then for each variation a further run
// under changed conditions, each compared with the first landblock by landblock. Every run's
// files and manifest go to a directory of their own, so that they can be compared again later.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bake/open_world.h"
#include "bake_manifest/manifest.h"
#include "check/variation.h"
#include "error_chain/error_chain.h"
#include "parallel_bake/area_bake.h"
#include "scenery/maths_library.h"

namespace ostrevane::check {

// How to start this program again to bake the same area in a child process: the program and
// the arguments of a `bake` that reads the same archives and area; `--out DIR --quiet` and the
// job count are added. The same program must also answer the `cpu-features` subcommand.
struct ChildBake {
  std::string program;
  std::vector<std::string> bake_args;
};

struct CheckRequest {
  std::vector<std::uint16_t> ids;
  std::size_t jobs = 1;
  // The maths of run 1 and of every variation but maths, which takes the other one.
  scenery::MathsChoice maths = scenery::MathsChoice::kSystem;
  std::vector<Variation> variations;
  std::string out_dir;  // each run writes to out_dir/<run>/; the directory must exist
  ChildBake child;      // for the cpu-maths variation
  // The provenance rows of the runs' manifests (the child bake of cpu-maths writes its own).
  std::vector<bake_manifest::ManifestField> provenance;
  std::function<void(std::string_view run, const parallel_bake::Progress&)> on_progress;
  // Test seam: changes a landblock's placements in the run named `run` ("run1", "order", ...)
  // after its bake.
  std::function<void(std::string_view run, std::uint16_t id,
                     std::vector<scenery::Placement>& placements)>
      adjust_placements;
};

enum class Status { kPass, kDrift, kNotAvailable };

struct VariationOutcome {
  Variation variation = Variation::kOrder;
  Status status = Status::kPass;
  std::string condition;               // what the run changed, or why it could not run
  std::string run_dir;                 // the run's files and manifest, when it ran
  std::vector<std::uint16_t> drifted;  // landblocks whose files or bits differ from run 1's
  std::size_t records_read = 0;        // scene and model records the run fetched and parsed
  // The maths variation: placements of the drifted landblocks whose bits differ between the
  // two maths, or that one of them has and the other not.
  std::uint64_t changed_placements = 0;
};

struct CheckResult {
  std::string run1_dir;
  std::uint64_t placements = 0;  // run 1's
  std::vector<VariationOutcome> outcomes;
  bake::SkipLog skipped;  // run 1's
};

// The name of a run's directory: "run1", or the variation's name.
inline constexpr std::string_view kFirstRun = "run1";

// Runs the check. Fails when a run cannot write its files or a child bake cannot be started or
// fails; a variation whose conditions cannot be made here is not available, not passed.
[[nodiscard]] std::expected<CheckResult, error_chain::ErrorChain> run_check(
    const bake::OpenWorld& world, const CheckRequest& request);

// The locale this check switches to: the first installed one whose decimal separator is a
// comma, or nothing.
std::optional<std::string> comma_decimal_locale();

}  // namespace ostrevane::check
