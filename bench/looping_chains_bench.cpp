// Hostile archives whose entries share and loop block chains: opening each one from a file and
// fetching every entry it lists, at growing sizes. Doubling an archive should at most double
// the time of its row's next size.
//
//   self_loop/S        entries of the 13 × 13 ring's cell ids (338) on one block of 5 bytes that
//                      points at itself, each asking for S bytes; the archive is S bytes long
//   self_loop_ids/N/S  N ids on one such block, each asking for about S bytes (sizes differ)
//   ring/N/S           N ids starting at different blocks of one loop of consecutive 5-byte
//                      blocks (S / 5 of them), each asking for about S bytes
//   shuffled_ring/N/S  the same with the loop's blocks in a scattered order, so that every link
//                      jumps
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "dat/dat_database.h"
#include "write/archive_writer.h"

namespace {

namespace fs = std::filesystem;
namespace dat = ostrevane::dat;
namespace write = ostrevane::write;

constexpr std::uint32_t kBlockSize = 5;  // one payload byte per block

dat::DatFileEntry entry(std::uint32_t id, std::uint32_t offset, std::uint32_t size) {
  dat::DatFileEntry e;
  e.id = id;
  e.offset = offset;
  e.size = size;
  return e;
}

std::vector<std::uint8_t> finish(write::ArchiveImage& image, std::vector<dat::DatFileEntry> entries,
                                 std::size_t min_length) {
  std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.id < b.id; });
  image.header().root_offset = image.append_directory(entries);
  std::vector<std::uint8_t> bytes = image.finish();
  if (bytes.size() < min_length) bytes.resize(min_length, 0);
  return bytes;
}

std::vector<std::uint8_t> self_loop_archive(std::uint32_t size) {
  write::ArchiveImage image(kBlockSize);
  const std::uint32_t loop = image.append_block(0, {});
  image.patch_u32(loop, loop);
  std::vector<dat::DatFileEntry> entries;
  for (std::uint32_t x = 0xA3; x <= 0xAF; ++x) {
    for (std::uint32_t y = 0xAE; y <= 0xBA; ++y) {
      const std::uint32_t key = (x << 8 | y) << 16;
      entries.push_back(entry(key | 0xFFFF, loop, size));
      entries.push_back(entry(key | 0xFFFE, loop, size));
    }
  }
  return finish(image, std::move(entries), size);
}

std::vector<std::uint8_t> self_loop_ids_archive(std::uint32_t ids, std::uint32_t size) {
  write::ArchiveImage image(kBlockSize);
  const std::uint32_t loop = image.append_block(0, {});
  image.patch_u32(loop, loop);
  std::vector<dat::DatFileEntry> entries;
  for (std::uint32_t i = 0; i < ids; ++i) {
    entries.push_back(entry(0x0A000000 + i, loop, size - i % 97 * 16));
  }
  return finish(image, std::move(entries), size);
}

std::vector<std::uint8_t> ring_archive(std::uint32_t ids, std::uint32_t size, bool shuffled) {
  write::ArchiveImage image(kBlockSize);
  const std::uint32_t blocks = size / kBlockSize;
  const std::uint32_t first = image.next_offset();
  for (std::uint32_t k = 0; k < blocks; ++k) image.append_block(0, {});
  // The loop's order: block k of `order` links to block k + 1, the last back to the first.
  std::vector<std::uint32_t> order(blocks);
  for (std::uint32_t k = 0; k < blocks; ++k) order[k] = first + k * kBlockSize;
  if (shuffled) std::shuffle(order.begin(), order.end(), std::mt19937(12345));
  for (std::uint32_t k = 0; k < blocks; ++k) image.patch_u32(order[k], order[(k + 1) % blocks]);
  std::vector<dat::DatFileEntry> entries;
  for (std::uint32_t i = 0; i < ids; ++i) {
    entries.push_back(entry(0x0A000000 + i, order[(i * 7919u) % blocks], size - i % 97 * 16));
  }
  return finish(image, std::move(entries), 0);
}

// Opens the archive from a file and fetches every entry, as the tool would.
void run(benchmark::State& state, const std::vector<std::uint8_t>& bytes) {
  const fs::path path =
      fs::temp_directory_path() / ("ostrevane-loop-bench-" + std::to_string(::getpid()) + ".dat");
  if (!write::save_file(path, bytes)) std::abort();
  std::uint64_t fetched = 0;
  for (auto _ : state) {
    auto archive = dat::DatDatabase::open(path);
    if (!archive) {
      state.SkipWithError(archive.error().display().c_str());
      break;
    }
    fetched = 0;
    for (const dat::DatFileEntry& e : archive->entries()) {
      auto data = archive->get_file(e.id);
      if (!data) std::abort();
      fetched += data->size();
    }
  }
  fs::remove(path);
  state.counters["archive_bytes"] = static_cast<double>(bytes.size());
  state.counters["fetched_bytes"] = static_cast<double>(fetched);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fetched));
}

void BM_SelfLoop(benchmark::State& state) {
  run(state, self_loop_archive(static_cast<std::uint32_t>(state.range(0))));
}
void BM_SelfLoopIds(benchmark::State& state) {
  run(state, self_loop_ids_archive(static_cast<std::uint32_t>(state.range(0)),
                                   static_cast<std::uint32_t>(state.range(1))));
}
void BM_Ring(benchmark::State& state) {
  run(state, ring_archive(static_cast<std::uint32_t>(state.range(0)),
                          static_cast<std::uint32_t>(state.range(1)), false));
}
void BM_ShuffledRing(benchmark::State& state) {
  run(state, ring_archive(static_cast<std::uint32_t>(state.range(0)),
                          static_cast<std::uint32_t>(state.range(1)), true));
}

BENCHMARK(BM_SelfLoop)
    ->Name("self_loop")
    ->Arg(64 << 10)
    ->Arg(256 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SelfLoopIds)
    ->Name("self_loop_ids")
    ->Args({1000, 40000})
    ->Args({2000, 80000})
    ->Args({4000, 160000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Ring)
    ->Name("ring")
    ->Args({1000, 40000})
    ->Args({2000, 80000})
    ->Args({4000, 160000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ShuffledRing)
    ->Name("shuffled_ring")
    ->Args({1000, 40000})
    ->Args({2000, 80000})
    ->Args({4000, 160000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
