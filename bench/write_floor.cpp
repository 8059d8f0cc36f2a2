// write-floor: what writing a bake's files costs at the least, the yardstick of
// bench/bake-vs-floor.sh.
//
//   write-floor pack BAKE_DIR PACK   gathers a bake's landblock files and its manifest into one
//                                    file, in the order the bake writes them
//   write-floor write PACK OUT_DIR   creates OUT_DIR and writes every file of the pack into it as
//                                    the bake writes its files (landblock_files::OutputFiles: a new
//                                    file under a temporary name, one write, a rename), nothing
//                                    computed
//   write-floor write-by-path PACK OUT_DIR
//                                    the same, each file written at its path alone
//                                    (landblock_files::write_file_whole), as the manifest is:
//                                    what a file costs when its directory's path is walked again
//   write-floor write-and-digest PACK OUT_DIR
//                                    `write`, and the SHA-256 of each file's bytes, which a bake's
//                                    manifest holds: the floor of a bake that writes its manifest
//   write-floor load PACK            only maps the pack and finds its files, as `write` does first
//
// The pack is mapped, not read: what `write` costs beyond `load` is the files' creation and
// writing, the same files with the same bytes as the bake, a buffer ready for each.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bake_manifest/manifest.h"
#include "digest/sha256.h"
#include "landblock_files/landblock_file.h"
#include "landblock_files/output_file.h"

namespace {

namespace fs = std::filesystem;
namespace files = ostrevane::landblock_files;

constexpr std::string_view kManifest = ostrevane::bake_manifest::kManifestFileName;

// An entry of the pack: a 16-bit name length, the name, a 64-bit size, the bytes (host order).
void put_entry(std::ofstream& pack, std::string_view name, std::string_view bytes) {
  const auto name_length = static_cast<std::uint16_t>(name.size());
  const std::uint64_t size = bytes.size();
  pack.write(reinterpret_cast<const char*>(&name_length), sizeof name_length);
  pack.write(name.data(), static_cast<std::streamsize>(name.size()));
  pack.write(reinterpret_cast<const char*>(&size), sizeof size);
  pack.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

int pack(const fs::path& bake, const fs::path& pack_path) {
  std::ofstream pack(pack_path, std::ios::binary);
  std::size_t count = 0;
  for (std::uint32_t id = 0; id <= 0xFFFF; ++id) {
    const std::string name = files::landblock_file_name(static_cast<std::uint16_t>(id));
    std::ifstream in(bake / name, std::ios::binary);
    if (!in) continue;
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    put_entry(pack, name, bytes);
    ++count;
  }
  std::ifstream manifest(bake / kManifest, std::ios::binary);
  if (manifest) {
    put_entry(pack, kManifest, std::string{std::istreambuf_iterator<char>(manifest), {}});
  }
  if (!pack.flush()) {
    std::fprintf(stderr, "write-floor: cannot write %s\n", pack_path.c_str());
    return 1;
  }
  std::fprintf(stderr, "write-floor: packed %zu landblock files%s\n", count,
               manifest ? " and the manifest" : "");
  return 0;
}

struct Entry {
  std::string_view name;
  std::string_view bytes;
};

enum class How { kWrite, kByPath, kWithDigest };

int write(const fs::path& pack_path, const fs::path* out, How how) {
  const int fd = ::open(pack_path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0) {
    std::fprintf(stderr, "write-floor: cannot open %s\n", pack_path.c_str());
    return 1;
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  ::close(fd);
  if (mapped == MAP_FAILED) {
    std::fprintf(stderr, "write-floor: cannot map %s\n", pack_path.c_str());
    return 1;
  }
  const std::string_view bytes(static_cast<const char*>(mapped), size);
  std::vector<Entry> entries;
  for (std::size_t at = 0; at < bytes.size();) {
    std::uint16_t name_length = 0;
    std::uint64_t length = 0;
    std::memcpy(&name_length, bytes.data() + at, sizeof name_length);
    at += sizeof name_length;
    const std::string_view name = bytes.substr(at, name_length);
    at += name_length;
    std::memcpy(&length, bytes.data() + at, sizeof length);
    at += sizeof length;
    entries.push_back({name, bytes.substr(at, length)});
    at += length;
  }
  if (out == nullptr) return 0;
  std::error_code error;
  fs::create_directories(*out, error);
  auto directory = files::OutputFiles::open(out->string());
  if (error || !directory) {
    std::fprintf(stderr, "write-floor: cannot create %s\n", out->c_str());
    return 1;
  }
  std::uint8_t digests = 0;  // kept, so that the digests are computed
  for (const Entry& entry : entries) {
    auto written = how == How::kByPath
                       ? files::write_file_whole((*out / entry.name).string(), entry.bytes)
                       : directory->write(entry.name, entry.bytes);
    if (how == How::kWithDigest) digests ^= ostrevane::digest::sha256(entry.bytes)[0];
    if (!written) {
      std::fprintf(stderr, "write-floor: %s\n", written.error().report().c_str());
      return 1;
    }
  }
  if (how == How::kWithDigest) std::printf("%02x\n", digests);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "pack") return pack(fs::path(args[1]), fs::path(args[2]));
  constexpr std::pair<std::string_view, How> kWrites[] = {{"write", How::kWrite},
                                                          {"write-by-path", How::kByPath},
                                                          {"write-and-digest", How::kWithDigest}};
  for (const auto& [command, how] : kWrites) {
    if (args.size() == 3 && args[0] == command) {
      const fs::path out(args[2]);
      return write(fs::path(args[1]), &out, how);
    }
  }
  if (args.size() == 2 && args[0] == "load") return write(fs::path(args[1]), nullptr, How::kWrite);
  std::fprintf(
      stderr,
      "usage: write-floor pack BAKE_DIR PACK | write-floor write PACK OUT_DIR"
      " | write-floor write-by-path PACK OUT_DIR | write-floor write-and-digest PACK OUT_DIR"
      " | write-floor load PACK\n");
  return 2;
}
