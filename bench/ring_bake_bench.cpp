// The determinism tool's phases on the full-size demo world (every landblock of the 256 × 256
// world in the cell archive): opening both archives, loading the region, one ring bake, and
// writing one run's files. The world is generated once, into a temporary directory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "area/area.h"
#include "dat/dat_database.h"
#include "demo_world/demo_world.h"
#include "formats/region.h"
#include "scenery-bake-determinism/ring_run.h"
#include "scenery-bake-determinism/run_output.h"
#include "write/archive_writer.h"

namespace {

namespace fs = std::filesystem;
using namespace ostrevane;

// Owns a temporary directory holding the full demo world's two archives, written once at
// construction; the directory name carries the process id so runs happening at the same time do
// not share files.
struct FullWorld {
  fs::path dir;
  fs::path portal;
  fs::path cell;

  FullWorld() {
    dir = fs::temp_directory_path() / ("ostrevane-ring-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    demo_world::DemoWorldOptions options;
    options.full_world = true;
    const demo_world::DemoWorld world = demo_world::make_demo_world(options);
    portal = dir / "client_portal.dat";
    cell = dir / "client_cell_1.dat";
    // Any failure to save aborts, since a benchmark here has no way to report it.
    if (!write::save_file(portal, world.portal) || !write::save_file(cell, world.cell)) {
      std::abort();
    }
  }
  // Removing the whole directory also removes the out subdirectory that BM_WriteRun writes into.
  ~FullWorld() { fs::remove_all(dir); }
};

const FullWorld& full_world() {
  // A function-local static builds the world on the first call, which each benchmark makes before
  // its timed loop, so generation never counts in the timings.
  static const FullWorld world;
  return world;
}

// Aborts instead of returning an error, because each caller needs a usable archive to measure
// anything.
dat::DatDatabase open_or_die(const fs::path& path) {
  auto archive = dat::DatDatabase::open(path);
  if (!archive) std::abort();
  return std::move(*archive);
}

formats::Region region_of(const dat::DatDatabase& portal) {
  // Reads the region record at the fixed id 0x13000000 and unpacks it; missing or malformed bytes
  // abort.
  auto bytes = portal.get_file(0x13000000);
  if (!bytes) std::abort();
  dat::ByteCursor cursor(*bytes);
  auto region = formats::Region::unpack(cursor);
  if (!region) std::abort();
  return std::move(*region);
}

void BM_OpenArchives(benchmark::State& state) {
  const FullWorld& world = full_world();
  std::size_t entries = 0;
  for (auto _ : state) {
    // Both archives are opened anew in every iteration, so the time covers two full opens.
    const dat::DatDatabase portal = open_or_die(world.portal);
    const dat::DatDatabase cell = open_or_die(world.cell);
    entries = portal.entries().size() + cell.entries().size();
    benchmark::DoNotOptimize(entries);
  }
  state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_OpenArchives)->Unit(benchmark::kMillisecond);

void BM_LoadRegion(benchmark::State& state) {
  const dat::DatDatabase portal = open_or_die(full_world().portal);
  // The portal is opened once outside the loop, so only reading and unpacking the region is timed.
  for (auto _ : state) benchmark::DoNotOptimize(region_of(portal));
}
BENCHMARK(BM_LoadRegion)->Unit(benchmark::kMicrosecond);

// One run: fresh caches, so every record is read and parsed again, as in the tool.
void BM_BakeRing(benchmark::State& state) {
  const dat::DatDatabase portal = open_or_die(full_world().portal);
  const dat::DatDatabase cell = open_or_die(full_world().cell);
  const formats::Region region = region_of(portal);
  const std::vector<std::uint16_t> ids = area::landblock_ids(area::kRing);
  std::size_t lines = 0;
  for (auto _ : state) {
    const determinism_tool::RunLines run = determinism_tool::bake_run({region, portal, cell}, ids);
    // Reset each iteration, so the counter holds the placement count of a single run, not a
    // running total.
    lines = 0;
    for (const landblock_files::LandblockLines& landblock : run) lines += landblock.count;
  }
  state.counters["placements"] = static_cast<double>(lines);
  // One item is one landblock of the ring baked.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(ids.size()));
}
BENCHMARK(BM_BakeRing)->Unit(benchmark::kMillisecond);

void BM_WriteRun(benchmark::State& state) {
  const dat::DatDatabase portal = open_or_die(full_world().portal);
  const dat::DatDatabase cell = open_or_die(full_world().cell);
  const formats::Region region = region_of(portal);
  // The run is baked once beforehand, so the loop times only the writing of its files.
  const determinism_tool::RunLines run =
      determinism_tool::bake_run({region, portal, cell}, area::landblock_ids(area::kRing));
  const std::string out = (full_world().dir / "out").string();
  for (auto _ : state) {
    // Every iteration writes into the same out directory.
    if (!determinism_tool::write_runs(out, run, {})) std::abort();
  }
}
BENCHMARK(BM_WriteRun)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
