// directory-floor ARCHIVE...: walks each archive's directory tree the way opening it did with
// one read per block, and does nothing else: for every node, one positioned read of each of its
// blocks (pointer and payload together), then its children. No entry is parsed or indexed. What
// this costs is the floor of opening the archives block by block, the yardstick of
// bench/tool-vs-floor.sh.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t kNodeSize = 1716;
constexpr std::uint32_t kBranches = 62;
constexpr int kMaxDepth = 64;

struct Archive {
  int fd = -1;
  std::uint32_t block_size = 0;
  std::vector<std::uint8_t> block;
  std::uint64_t reads = 0;
  std::uint64_t nodes = 0;
};

bool read_at(const Archive& archive, std::uint8_t* out, std::size_t count, std::uint64_t offset) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n =
        ::pread(archive.fd, out + done, count - done, static_cast<off_t>(offset + done));
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// One node: its blocks one read each, then the children its entry count reaches.
bool walk(Archive& archive, std::uint32_t offset, int depth) {
  if (offset == 0) return true;
  if (depth > kMaxDepth) return false;
  std::uint8_t node[kNodeSize];
  const std::uint32_t payload = archive.block_size - 4;
  std::uint32_t done = 0;
  std::uint32_t block = offset;
  while (done < kNodeSize) {
    // The last block may hold more than one payload: read the rest of the node at once.
    std::uint32_t next = 0;
    std::uint32_t n = std::min(payload, kNodeSize - done);
    if (!read_at(archive, archive.block.data(), 4 + n, block)) return false;
    ++archive.reads;
    std::memcpy(&next, archive.block.data(), 4);
    if (next == 0 && n < kNodeSize - done) {
      n = kNodeSize - done;
      if (!read_at(archive, node + done, n, std::uint64_t{block} + 4)) return false;
      ++archive.reads;
    } else {
      std::memcpy(node + done, archive.block.data() + 4, n);
    }
    done += n;
    block = next;
  }
  ++archive.nodes;
  std::uint32_t branches[kBranches];
  std::uint32_t count = 0;
  std::memcpy(branches, node, sizeof branches);
  std::memcpy(&count, node + 4 * kBranches, sizeof count);
  if (branches[0] == 0) return true;
  for (std::uint32_t j = 0; j <= count && j < kBranches; ++j) {
    if (!walk(archive, branches[j], depth + 1)) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: directory-floor ARCHIVE...\n");
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    Archive archive;
    archive.fd = ::open(argv[i], O_RDONLY | O_CLOEXEC);
    std::uint32_t header[9];
    if (archive.fd < 0 || ::pread(archive.fd, header, sizeof header, 320) != sizeof header ||
        header[1] <= 4) {
      std::fprintf(stderr, "directory-floor: cannot read %s\n", argv[i]);
      return 1;
    }
    archive.block_size = header[1];
    archive.block.resize(archive.block_size);
    if (!walk(archive, header[8], 0)) {
      std::fprintf(stderr, "directory-floor: damaged directory in %s\n", argv[i]);
      return 1;
    }
    std::fprintf(stderr, "directory-floor: %s: %llu nodes, %llu reads\n", argv[i],
                 static_cast<unsigned long long>(archive.nodes),
                 static_cast<unsigned long long>(archive.reads));
    ::close(archive.fd);
  }
  return 0;
}
