// The bake of one landblock through the bake library, as the tools run it: the fuzzed region,
// scenes and models are written into a portal archive and the terrain and buildings into a cell
// archive, in memory, with entries that may name other entries' bytes; both are opened from
// memory and the landblock is baked with the real caches.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bake/landblock_bake.h"
#include "dat/byte_cursor.h"
#include "formats/region.h"
#include "fuzz/allocation_bound.h"
#include "fuzz/bake_input.h"
#include "write/archive_writer.h"

namespace {

namespace dat = ostrevane::dat;
namespace fuzz = ostrevane::fuzz;
namespace write = ostrevane::write;

constexpr std::uint32_t kRegionId = 0x13000000;

std::vector<std::uint8_t> portal_archive(const fuzz::BakeInput& input) {
  std::vector<write::ArchiveFile> files;
  files.push_back({kRegionId, {input.region.begin(), input.region.end()}});
  for (const fuzz::BakeInput::File& file : input.files) {
    write::ArchiveFile stored;
    stored.id = file.id;
    stored.bytes.assign(file.bytes.begin(), file.bytes.end());
    stored.shares_bytes_of = file.shares_bytes_of;
    files.push_back(std::move(stored));
  }
  return write::write_archive(std::move(files)).bytes;
}

std::vector<std::uint8_t> cell_archive(const fuzz::BakeInput& input) {
  const std::uint32_t key = std::uint32_t{input.landblock_id} << 16;
  std::vector<write::ArchiveFile> files;
  files.push_back({key | 0xFFFF, {input.terrain.begin(), input.terrain.end()}});
  if (!input.info.empty()) files.push_back({key | 0xFFFE, {input.info.begin(), input.info.end()}});
  return write::write_archive(std::move(files)).bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::AllocationBound bound(size, fuzz::kBakeBytesPerInputByte);
  const fuzz::BakeInput input = fuzz::split_bake_input({data, size});
  dat::ByteCursor cursor(input.region);
  const auto region = ostrevane::formats::Region::unpack(cursor);
  if (!region) return 0;

  const std::vector<std::uint8_t> portal_bytes = portal_archive(input);
  const std::vector<std::uint8_t> cell_bytes = cell_archive(input);
  auto portal = dat::DatDatabase::open_memory(portal_bytes);
  auto cell = dat::DatDatabase::open_memory(cell_bytes);
  if (!portal || !cell) __builtin_trap();  // the writer's archives always open

  const ostrevane::bake::BakeInputs inputs{*region, *portal, *cell};
  ostrevane::bake::BakeCaches caches;
  const auto placements = ostrevane::bake::bake_landblock_from_archives(
      inputs, caches, input.landblock_id, (input.options & 1) != 0);
  (void)placements;
  return 0;
}
