// make-big-world DIRECTORY: the full demo world with a cell archive the size of a real one.
// The portal archive is make-demo-world --full's; the cell archive holds every landblock's two
// records of the full world (120,612 entries) plus three more records per landblock, ids
// 0xXXYY0100 to 0xXXYY0102, of 100 to 460 bytes of varied content: about 317,000 entries and
// 120 MB in blocks of 256 bytes. The bake reads none of the added records; they make the
// directory, and so the opening, as large as a real archive's.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "dat/dat_database.h"
#include "demo_world/demo_world.h"
#include "write/archive_writer.h"

namespace {

namespace fs = std::filesystem;
using namespace ostrevane;

constexpr std::uint32_t kCellBlockSize = 256;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-big-world DIRECTORY\n");
    return 2;
  }
  const fs::path directory = argv[1];
  demo_world::DemoWorldOptions options;
  options.full_world = true;
  const demo_world::DemoWorld world = demo_world::make_demo_world(options);

  auto cell = dat::DatDatabase::open_memory(world.cell);
  if (!cell) {
    std::fprintf(stderr, "make-big-world: %s\n", cell.error().display().c_str());
    return 1;
  }
  std::vector<write::ArchiveFile> files;
  for (const dat::DatFileEntry& entry : cell->entries()) {
    auto bytes = cell->get_file(entry.id);
    if (!bytes) return 1;
    files.push_back(
        {entry.id, std::move(*bytes), entry.compressed(), entry.timestamp, entry.version});
  }
  std::uint32_t state = 12345;
  for (std::uint32_t landblock = 0; landblock < 0x10000; ++landblock) {
    for (std::uint32_t k = 0; k < 3; ++k) {
      write::ArchiveFile file;
      file.id = landblock << 16 | (0x0100 + k);
      state = state * 1664525u + 1013904223u;
      file.bytes.resize(100 + (state >> 16) % 361);
      for (std::uint8_t& byte : file.bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(state >> 24);
      }
      files.push_back(std::move(file));
    }
  }
  const std::size_t entries = files.size();
  const std::vector<std::uint8_t> big =
      write::write_archive(std::move(files), kCellBlockSize).bytes;

  std::error_code error;
  fs::create_directories(directory, error);
  if (error || !write::save_file(directory / "client_portal.dat", world.portal) ||
      !write::save_file(directory / "client_cell_1.dat", big)) {
    std::fprintf(stderr, "make-big-world: cannot write into %s\n", directory.c_str());
    return 1;
  }
  std::printf("make-big-world: cell archive %zu entries, %zu bytes; portal archive %zu bytes\n",
              entries, big.size(), world.portal.size());
  return 0;
}
