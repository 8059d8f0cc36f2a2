/*
 * Runs the determinism check: bakes the area once into run1, then, for each requested variation,
 * bakes it again under one changed condition and compares manifest rows landblock by landblock.
 * Check holds the world, the request and run 1's cache pool. run locks the output directory, bakes
 * run 1, then calls vary for each variation. vary sets up the condition and bakes in process, or
 * for cpu-maths in a child process of this program, then diffs the rows against run 1's. The maths
 * variation also re-bakes the drifted landblocks both ways to count placements whose bits differ.
 */
#include "check/determinism_check.h"

#include <algorithm>
#include <bit>
#include <clocale>
#include <cmath>
#include <locale>
#include <optional>

#include "bake/landblock_bake.h"
#include "bake_manifest/manifest.h"
#include "check/child_progress.h"
#include "check/cpu_features.h"
#include "dat/text_decode.h"
#include "dat/try.h"
#include "parallel_bake/output_directory.h"
#include "platform/child_process.h"
#include "platform/paths.h"

namespace ostrevane::check {

namespace {

// Locales with a comma as decimal separator, as they are commonly installed.
constexpr const char* kCommaLocales[] = {"de_DE.UTF-8", "de_DE.utf8",  "fr_FR.UTF-8", "fr_FR.utf8",
                                         "nl_NL.UTF-8", "es_ES.UTF-8", "it_IT.UTF-8", "ru_RU.UTF-8",
                                         "pt_BR.UTF-8", "de_DE",       "fr_FR"};

// Runs the child, its failure to start or to be waited for naming the program.
[[nodiscard]] std::expected<platform::ProcessResult, error_chain::ErrorChain> run_child(
    const std::string& program, const std::vector<std::string>& args,
    const std::vector<std::pair<std::string, std::string>>& environment,
    const platform::OutputPiece& on_error_output = {}) {
  auto ran = platform::run_process(program, args, environment, on_error_output);
  if (!ran) {
    return std::unexpected(
        error_chain::ErrorChain::from(dat::IoError::from_system(ran.error().error))
            .context(std::string(ran.error().step) + " " + program));
  }
  return std::move(*ran);
}

// A run's manifest, as a child bake wrote it.
[[nodiscard]] std::expected<bake_manifest::Manifest, error_chain::ErrorChain> read_manifest(
    const std::string& dir) {
  auto file = bake_manifest::read_manifest_file(dir);
  // The path is built only for messages and is lossily decoded to UTF-8 so that any bytes can be
  // shown.
  const std::string path =
      dat::lossy_utf8(platform::join_path(dir, bake_manifest::kManifestFileName));
  if (!file) {
    return std::unexpected(error_chain::ErrorChain::from(file.error()).context("read " + path));
  }
  // A missing manifest is reported apart from an I/O failure and from a malformed line, which is
  // reported with its line number.
  if (!file->present) return std::unexpected(error_chain::ErrorChain("cannot read " + path));
  if (file->problem) {
    return std::unexpected(error_chain::ErrorChain(
        path + ":" + std::to_string(file->problem->line) + ": " + file->problem->message));
  }
  return std::move(*file->manifest);
}

// The landblocks whose rows differ; both lists are of the same ids in the same order.
std::vector<std::uint16_t> drifted(const std::vector<bake_manifest::ManifestRow>& first,
                                   const std::vector<bake_manifest::ManifestRow>& again) {
  std::vector<std::uint16_t> ids;
  for (std::size_t i = 0; i < first.size(); ++i) {
    // A row the second list lacks counts as drifted; ids come from the first list, walked in
    // order.
    if (i >= again.size() || !(first[i] == again[i])) ids.push_back(first[i].id);
  }
  return ids;
}

// Whether two placements hold the same bits in every field; any NaN equals any NaN, as the bits
// digest counts them.
bool same_bits(const scenery::Placement& a, const scenery::Placement& b) {
  // Comparing bits tells 0.0 from -0.0, which == treats as equal, while NaNs with different
  // payloads still count as the same.
  const auto same = [](float x, float y) {
    return (std::isnan(x) && std::isnan(y)) ||
           std::bit_cast<std::uint32_t>(x) == std::bit_cast<std::uint32_t>(y);
  };
  return a.obj_id == b.obj_id && same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z) &&
         same(a.qw, b.qw) && same(a.qx, b.qx) && same(a.qy, b.qy) && same(a.qz, b.qz) &&
         same(a.scale, b.scale) && a.source_cell_x == b.source_cell_x &&
         a.source_cell_y == b.source_cell_y && a.source_obj_idx == b.source_obj_idx;
}

// Switches the process locale, C and C++ alike, for as long as it lives.
class LocaleSwitch {
 public:
  // std::locale(name) throws for a locale that is not installed; global returns the previous
  // locale, which the destructor restores even on an early return.
  explicit LocaleSwitch(const std::string& name)
      : previous_(std::locale::global(std::locale(name))) {}
  ~LocaleSwitch() { std::locale::global(previous_); }
  LocaleSwitch(const LocaleSwitch&) = delete;
  LocaleSwitch& operator=(const LocaleSwitch&) = delete;

 private:
  std::locale previous_;
};

class Check {
 public:
  Check(const bake::OpenWorld& world, const CheckRequest& request)
      : world_(world), request_(request) {}

  [[nodiscard]] std::expected<CheckResult, error_chain::ErrorChain> run() {
    // Locked for the whole check; an earlier check's runs that this one does not make go.
    std::vector<std::string_view> runs = {kFirstRun};
    for (const Variation variation : request_.variations) runs.push_back(variation_name(variation));
    // The full list lets open_check recognise every directory a check could have made, not only
    // the ones this check makes.
    std::vector<std::string_view> all_runs = {kFirstRun};
    for (const Variation variation :
         {Variation::kOrder, Variation::kJobs, Variation::kCaches, Variation::kLocale,
          Variation::kCpuMaths, Variation::kMaths}) {
      all_runs.push_back(variation_name(variation));
    }
    OSTREVANE_TRY(const parallel_bake::OutputDirectory out,
                  parallel_bake::OutputDirectory::open_check(request_.out_dir, runs, all_runs));
    CheckResult result;
    OSTREVANE_TRY(const parallel_bake::AreaBakeResult first,
                  bake(kFirstRun, request_.jobs, false, first_caches_));
    result.run1_dir = dir_of(kFirstRun);
    result.placements = first.placements;
    // Copied now, before the caches variation can add to the same pool.
    result.skipped = first_caches_.skipped();
    for (const Variation variation : request_.variations) {
      OSTREVANE_TRY(VariationOutcome outcome, vary(variation, first.rows));
      result.outcomes.push_back(std::move(outcome));
    }
    return result;
  }

 private:
  std::string dir_of(std::string_view run) const {
    return platform::join_path(request_.out_dir, run);
  }

  // Bakes the area into the run's directory and writes its manifest.
  [[nodiscard]] std::expected<parallel_bake::AreaBakeResult, error_chain::ErrorChain> bake(
      std::string_view run, std::size_t jobs, bool reverse, parallel_bake::CachePool& caches,
      std::optional<scenery::MathsChoice> other_maths = std::nullopt) {
    // Every run but the maths one uses the request's maths; other_maths overrides it.
    const scenery::MathsLibrary& maths =
        scenery::maths_library(other_maths.value_or(request_.maths));
    const std::string dir = dir_of(run);
    if (auto created = platform::create_directories(dir); !created) {
      return std::unexpected(error_chain::ErrorChain::from(created.error()));
    }
    OSTREVANE_TRY(parallel_bake::OutputDirectory out,
                  parallel_bake::OutputDirectory::open_bake(dir, request_.ids));
    parallel_bake::AreaBakeOptions options;
    options.jobs = jobs;
    options.out_dir = dir;
    options.reverse_order = reverse;
    if (request_.on_progress) {
      // The callbacks capture this and the run name, so request_ must outlive the bake; run names
      // come from kFirstRun or variation_name, both string literals.
      options.on_progress = [this, run](const parallel_bake::Progress& p) {
        request_.on_progress(run, p);
      };
    }
    if (request_.adjust_placements) {
      options.adjust_placements = [this, run](std::uint16_t id, auto& placements) {
        request_.adjust_placements(run, id, placements);
      };
    }
    const bake::BakeInputs inputs{world_.region, world_.portal, world_.cell, maths};
    OSTREVANE_TRY(parallel_bake::AreaBakeResult result,
                  parallel_bake::bake_area(inputs, request_.ids, options, caches));
    // Last: the manifest names the run complete.
    bake_manifest::Manifest manifest =
        bake_manifest::make_manifest(result.rows, std::string(scenery::maths_name(maths.choice)));
    manifest.provenance = request_.provenance;
    OSTREVANE_TRY_VOID(bake_manifest::write_manifest_file(dir, manifest));
    // Reached only after a successful manifest write; any earlier failure returns without calling
    // finish.
    out.finish();
    return result;
  }

  [[nodiscard]] std::expected<VariationOutcome, error_chain::ErrorChain> vary(
      Variation variation, const std::vector<bake_manifest::ManifestRow>& first) {
    VariationOutcome outcome;
    outcome.variation = variation;
    const std::string_view run = variation_name(variation);
    std::optional<std::vector<bake_manifest::ManifestRow>> rows;
    parallel_bake::CachePool fresh;
    // Reads counted in run 1's pool so far; subtracting this later counts only what the caches
    // variation itself fetched.
    const std::size_t warm_reads = first_caches_.records_read();
    switch (variation) {
      case Variation::kOrder: {
        outcome.condition = "landblocks in reverse order";
        OSTREVANE_TRY(auto result, bake(run, request_.jobs, true, fresh));
        rows = std::move(result.rows);
        break;
      }
      case Variation::kJobs: {
        // Always differs from the request: 1 job when it asked for several, otherwise 2, e.g. 4
        // becomes 1 and 1 becomes 2.
        const std::size_t jobs = request_.jobs > 1 ? 1 : 2;
        outcome.condition = std::to_string(jobs) + (jobs == 1 ? " job" : " jobs") + " instead of " +
                            std::to_string(request_.jobs);
        OSTREVANE_TRY(auto result, bake(run, jobs, false, fresh));
        rows = std::move(result.rows);
        break;
      }
      case Variation::kCaches: {
        outcome.condition = "caches kept warm from run 1";
        // Reuses run 1's pool rather than a fresh one, unlike every other in-process run.
        OSTREVANE_TRY(auto result, bake(run, request_.jobs, false, first_caches_));
        rows = std::move(result.rows);
        break;
      }
      case Variation::kLocale: {
        const std::optional<std::string> name = comma_decimal_locale();
        if (!name) {
          outcome.status = Status::kNotAvailable;
          outcome.condition = "no locale with a comma as decimal separator is installed";
          return outcome;
        }
        outcome.condition = "locale " + *name;
        // The locale stays switched for this bake and reverts when the block ends.
        const LocaleSwitch locale(*name);
        OSTREVANE_TRY(auto result, bake(run, request_.jobs, false, fresh));
        rows = std::move(result.rows);
        break;
      }
      case Variation::kCpuMaths: {
        // child_bake fills in the outcome's condition itself and returns no rows when the run
        // cannot be made here.
        OSTREVANE_TRY(rows, child_bake(outcome));
        if (!rows) return outcome;  // not available; the outcome says why
        break;
      }
      case Variation::kMaths: {
        const scenery::MathsChoice other = other_maths();
        outcome.condition = std::string(scenery::maths_name(other)) + " maths instead of " +
                            std::string(scenery::maths_name(request_.maths));
        OSTREVANE_TRY(auto result, bake(run, request_.jobs, false, fresh, other));
        rows = std::move(result.rows);
        break;
      }
    }
    outcome.run_dir = dir_of(run);
    // Each run uses one pool, so one term is zero: fresh for most runs, the difference for caches,
    // and both for the child run, which reads neither.
    outcome.records_read = fresh.records_read() + (first_caches_.records_read() - warm_reads);
    outcome.drifted = drifted(first, *rows);
    outcome.status = outcome.drifted.empty() ? Status::kPass : Status::kDrift;
    // Only maths re-bakes drifted landblocks to count differing placements; every other variation
    // keeps 0.
    if (variation == Variation::kMaths) outcome.changed_placements = changed_placements(outcome);
    return outcome;
  }

  scenery::MathsChoice other_maths() const {
    // Always the maths the request did not choose: system gives portable, any other choice gives
    // system.
    return request_.maths == scenery::MathsChoice::kSystem ? scenery::MathsChoice::kPortable
                                                           : scenery::MathsChoice::kSystem;
  }

  // The drifted landblocks baked again both ways, their placements compared bit for bit.
  std::uint64_t changed_placements(const VariationOutcome& outcome) {
    const bake::BakeInputs first{world_.region, world_.portal, world_.cell,
                                 scenery::maths_library(request_.maths)};
    const bake::BakeInputs again{world_.region, world_.portal, world_.cell,
                                 scenery::maths_library(other_maths())};
    // Separate caches per maths, so neither bake reuses state from the other or from the area
    // runs.
    bake::BakeCaches first_caches;
    bake::BakeCaches again_caches;
    std::uint64_t changed = 0;
    for (const std::uint16_t id : outcome.drifted) {
      const auto a = bake::bake_landblock_from_archives(first, first_caches, id);
      const auto b = bake::bake_landblock_from_archives(again, again_caches, id);
      const std::size_t common = std::min(a.size(), b.size());
      // Placements are paired by position; e.g. 10 against 12 adds 2 for the unmatched tail, plus
      // one for each differing pair among the first 10.
      changed += std::max(a.size(), b.size()) - common;
      for (std::size_t i = 0; i < common; ++i) changed += !same_bits(a[i], b[i]);
    }
    return changed;
  }

  // The cpu-maths run: this program again, as a child with the C library's FMA and AVX2 code
  // paths off. Nothing when that cannot be had here.
  [[nodiscard]] std::expected<std::optional<std::vector<bake_manifest::ManifestRow>>,
                              error_chain::ErrorChain>
  child_bake(VariationOutcome& outcome) {
    const auto unavailable = [&outcome](std::string why) {
      outcome.status = Status::kNotAvailable;
      outcome.condition = std::move(why);
      return std::optional<std::vector<bake_manifest::ManifestRow>>();
    };
    // Either check failing marks the run not available rather than failed.
    if (!active_cpu_maths() || !platform::can_start_processes()) {
      return unavailable("only with the GNU C library on x86-64");
    }
    const std::vector<std::pair<std::string, std::string>> environment = {
        {kTunablesVariable, kTunablesWithoutFma}};
    // The probe runs the program under the same environment and asks what the library now reports,
    // confirming the setting took effect before anything is baked.
    OSTREVANE_TRY(const platform::ProcessResult probe,
                  run_child(request_.child.program, {"cpu-features"}, environment));
    if (probe.exit_status != 0) {
      return std::unexpected(
          error_chain::ErrorChain(probe.err).context("cpu-maths run: cpu-features"));
    }
    // Trailing line feeds are stripped so that the comparison sees exactly the describe() text.
    std::string features = probe.out;
    while (!features.empty() && features.back() == '\n') features.pop_back();
    // Any other answer, e.g. "fma=1 avx2=0", means the setting had no effect here.
    if (features != "fma=0 avx2=0") {
      return unavailable("the C library kept its FMA and AVX2 code paths (" + features + ")");
    }
    outcome.condition = "child process with " + std::string(kTunablesVariable) + "=" +
                        kTunablesWithoutFma + " (" + features + ")";
    const std::string dir = dir_of(variation_name(Variation::kCpuMaths));
    std::vector<std::string> args = request_.child.bake_args;
    // The child writes straight into the cpu-maths directory with run 1's job count and maths, so
    // its manifest can be read back and compared.
    args.insert(args.end(), {"--out", dir, "--quiet", "--jobs", std::to_string(request_.jobs),
                             "--maths", std::string(scenery::maths_name(request_.maths))});
    // The child's progress, shown as this run's when progress is shown at all.
    platform::OutputPiece on_error_output;
    // Declared before on_error_output captures it by reference, and both live until run_child
    // returns.
    std::optional<ChildProgressReader> progress;
    if (request_.on_progress) {
      args.emplace_back(kChildProgressOption);
      progress.emplace([this](const parallel_bake::Progress& p) {
        request_.on_progress(variation_name(Variation::kCpuMaths), p);
      });
      // Each stderr piece goes to the reader, which reports whole progress lines under the
      // cpu-maths run's name.
      on_error_output = [&progress](std::string_view piece) { progress->add(piece); };
    }
    OSTREVANE_TRY(const platform::ProcessResult baked,
                  run_child(request_.child.program, args, environment, on_error_output));
    if (baked.exit_status != 0) {
      // The child's standard error becomes the failure's message.
      return std::unexpected(error_chain::ErrorChain(baked.err).context("cpu-maths run: bake"));
    }
    // The child wrote its own manifest; its rows stand in for an in-process bake's.
    OSTREVANE_TRY(bake_manifest::Manifest manifest, read_manifest(dir));
    return std::optional(std::move(manifest.landblocks));
  }

  const bake::OpenWorld& world_;
  const CheckRequest& request_;
  // Run 1's cache pool, kept for the caches variation and for counting its reads.
  parallel_bake::CachePool first_caches_;
};

}  // namespace

std::optional<std::string> comma_decimal_locale() {
  // Tried in list order; the first whose numpunct facet uses ',' wins.
  for (const char* name : kCommaLocales) {
    try {
      // The constructor throws runtime_error for a name that is not installed, and the loop moves
      // on to the next.
      const std::locale locale(name);
      if (std::use_facet<std::numpunct<char>>(locale).decimal_point() == ',') return name;
    } catch (const std::runtime_error&) {
      // not installed
    }
  }
  return std::nullopt;
}

std::expected<CheckResult, error_chain::ErrorChain> run_check(const bake::OpenWorld& world,
                                                              const CheckRequest& request) {
  // A Check lives for this one call, so its references to world and request never outlast the
  // caller's objects.
  return Check(world, request).run();
}

}  // namespace ostrevane::check
