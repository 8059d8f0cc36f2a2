// DatDatabase::open_memory over any archive bytes, then get_file of every file its directory
// lists, within a budget.
#include <cstddef>
#include <cstdint>
#include <span>

#include "dat/dat_database.h"
#include "fuzz/allocation_bound.h"

namespace {

// A fetch costs about the bytes it gathers (a chain that loops is walked about three laps at most
// and the rest copied), and a small archive can list thousands of entries that all ask for as
// much as the archive holds; past this many gathered bytes the remaining entries are skipped, so
// that one input stays well within a second.
constexpr std::uint64_t kFetchBudget = std::uint64_t{16} << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ostrevane::fuzz::AllocationBound bound(size);
  auto archive = ostrevane::dat::DatDatabase::open_memory(std::span(data, size));
  if (!archive) {
    (void)archive.error().display();
    return 0;
  }
  std::uint64_t fetched = 0;
  for (const ostrevane::dat::DatFileEntry& entry : archive->entries()) {
    if (fetched > kFetchBudget) break;
    fetched += entry.size;
    auto bytes = archive->get_file(entry.id);
    if (!bytes) (void)bytes.error().display();
  }
  return 0;
}
