/*
 * Tests for the archive writer. `ArchiveImage` lays out a header and chains of fixed-size blocks,
 * `encode_node` serialises one directory node, `write_archive` builds a whole archive from files,
 * and `save_file` writes bytes to disk. Most tests read the writer's output back through
 * `dat::DatDatabase::open_memory`, so reader and writer must agree on the layout. `TreeCheck`
 * walks the written directory through the reader to check its shape and order.
 */
#include "write/archive_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "dat/dat_database.h"
#include "test_support.h"

namespace ostrevane::write {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads four bytes at `at` in host byte order; `memcpy` avoids an unaligned load.
std::uint32_t u32_at(const Bytes& bytes, std::size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

// Ids start at 0x02000000 and step by `stride`. File i holds i % 5 copies of the byte i, so sizes
// cycle 0..4 and every fifth file is empty. For example, with stride 3, file 7 has id 0x02000015
// and holds {7, 7}.
std::vector<ArchiveFile> numbered_files(std::uint32_t count, std::uint32_t stride) {
  std::vector<ArchiveFile> files(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    files[i].id = 0x02000000u + i * stride;
    files[i].bytes = Bytes(i % 5, static_cast<std::uint8_t>(i));
  }
  return files;
}

// A 64-byte block has a 4-byte next-offset followed by 60 payload bytes. 150 bytes therefore take
// three blocks holding 60, 60 and 30 bytes. The last block holds data[120..149], so data[149] is
// payload byte 29.
TEST(ArchiveWriter, HeaderAndBlockChainLayout) {
  ArchiveImage image(64);
  Bytes data(150);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i);
  const std::uint32_t first = image.append_chain(data);
  image.header().root_offset = 0x1234;
  const Bytes bytes = image.finish();

  EXPECT_EQ(first, 448u);  // the first multiple of 64 at or after byte 400
  ASSERT_EQ(bytes.size(), 448u + 3 * 64);
  EXPECT_EQ(u32_at(bytes, 320), kDefaultMagic);
  EXPECT_EQ(u32_at(bytes, 324), 64u);           // block_size
  EXPECT_EQ(u32_at(bytes, 328), bytes.size());  // file_size
  EXPECT_EQ(u32_at(bytes, 352), 0x1234u);       // root_offset
  EXPECT_EQ(std::memcmp(bytes.data() + 380, "ostrevane-write", 15), 0);
  EXPECT_EQ(u32_at(bytes, 448), 448u + 64);        // block 0 -> block 1
  EXPECT_EQ(u32_at(bytes, 448 + 64), 448u + 128);  // block 1 -> block 2
  EXPECT_EQ(u32_at(bytes, 448 + 128), 0u);         // last block
  EXPECT_EQ(bytes[448 + 4], 0);
  EXPECT_EQ(bytes[448 + 64 + 4], 60);         // payload of 60 per block
  EXPECT_EQ(bytes[448 + 128 + 4 + 29], 149);  // last data byte
  EXPECT_EQ(bytes[448 + 128 + 4 + 30], 0);    // zero padding
  // Block 2 of the chain starting at `first` is found by following two next-offsets.
  EXPECT_EQ(image.chain_block(first, 2), 448u + 128);
}

TEST(ArchiveWriter, RejectsABlockWithoutRoomForData) {
  // Four bytes hold only the next-offset and leave no payload; five leave one byte.
  EXPECT_THROW(ArchiveImage(4), std::invalid_argument);
  EXPECT_NO_THROW(ArchiveImage(5));
}

// The node has 62 four-byte branch slots (bytes 0..247), the count at 248, and 24-byte entries
// from 252. Entry 60 ends at 252 + 24 * 61 = 1716. The 63rd entry and the count of 62 show that
// the encoder writes the count as given and stores at most 61 entries.
TEST(ArchiveWriter, NodeEncodingStoresWhatItIsGiven) {
  DirectoryNode node;
  node.branches[0] = 0x11;
  node.branches[61] = 0x22;
  node.entry_count = 62;
  for (std::uint32_t k = 0; k < 63; ++k) node.entries.push_back({k, 100 + k, 2, 3, 4, 5});
  const Bytes bytes = encode_node(node);
  ASSERT_EQ(bytes.size(), kDirectoryNodeSize);
  EXPECT_EQ(u32_at(bytes, 0), 0x11u);
  EXPECT_EQ(u32_at(bytes, 244), 0x22u);
  EXPECT_EQ(u32_at(bytes, 248), 62u);
  EXPECT_EQ(u32_at(bytes, 252), 0u);                  // bit_flags of entry 0
  EXPECT_EQ(u32_at(bytes, 256), 100u);                // id of entry 0
  EXPECT_EQ(u32_at(bytes, 252 + 24 * 60 + 4), 160u);  // the 61st entry is the last stored
  EXPECT_EQ(u32_at(bytes, 252 + 24 * 60 + 20), 5u);   // its version, the node's last bytes
}

// The directory of a written archive, checked node by node through the reader's chain reads:
// every internal node with k entries has children in slots 0..k and none after, the ids come out
// in order, and all leaves lie at one depth.
struct TreeCheck {
  const dat::DatDatabase& archive;
  std::vector<std::uint32_t> in_order;
  std::vector<std::uint32_t> visited;
  int leaf_depth = -1;
  int max_entries_in_leaf = 0;

  // A zero in branch slot 0 marks a leaf. In an internal node, subtree j comes before entry j,
  // giving in-order ids.
  void walk(std::uint32_t offset, int depth) {
    visited.push_back(offset);
    const Bytes node = archive.read_file_data(offset, kDirectoryNodeSize).value();
    const std::uint32_t count = u32_at(node, 248);
    ASSERT_LE(count, 61u);
    auto id = [&](std::uint32_t k) { return u32_at(node, 252 + 24 * k + 4); };
    if (u32_at(node, 0) == 0) {
      if (leaf_depth < 0) leaf_depth = depth;
      EXPECT_EQ(depth, leaf_depth);
      max_entries_in_leaf = std::max<int>(max_entries_in_leaf, static_cast<int>(count));
      for (std::uint32_t k = 0; k < count; ++k) in_order.push_back(id(k));
      return;
    }
    for (std::uint32_t j = 0; j < 62; ++j) {
      const std::uint32_t branch = u32_at(node, 4 * j);
      // Slots 0..count must be set and all later slots empty.
      EXPECT_EQ(branch != 0, j <= count) << "slot " << j;
      if (j > count || branch == 0) continue;
      walk(branch, depth + 1);
      if (j < count) in_order.push_back(id(j));
    }
  }
};

TEST(ArchiveWriter, DirectoryIsABalancedTreeInIdOrder) {
  for (std::uint32_t count : {0u, 1u, 61u, 62u, 123u, 3844u, 5000u}) {
    SCOPED_TRACE(count);
    // Stride 3 keeps ids distinct and ascending.
    const WrittenArchive written = write_archive(numbered_files(count, 3), 256);
    auto archive = dat::DatDatabase::open_memory(written.bytes);
    ASSERT_TRUE(archive.has_value()) << archive.error().display();
    ASSERT_EQ(archive->entries().size(), count);
    if (count == 0) {
      EXPECT_EQ(archive->header().root_offset, 0u);
      EXPECT_TRUE(written.node_offsets.empty());
      continue;
    }
    TreeCheck check{*archive, {}, {}};
    check.walk(archive->header().root_offset, 1);
    std::vector<std::uint32_t> ids;
    for (const dat::DatFileEntry& e : archive->entries()) ids.push_back(e.id);
    EXPECT_EQ(check.in_order, ids);
    EXPECT_EQ(check.visited, written.node_offsets);  // listed in walk order
    // A leaf holds 61 entries, so one level fits 61. Two levels fit 62 * 61 leaf entries plus 61
    // in the root, which is 3843. 3844 needs a third level.
    const int levels = count <= 61 ? 1 : count <= 3843 ? 2 : 3;
    EXPECT_EQ(check.leaf_depth, levels);
    // Leaves other than a lone root must be at least about half full.
    EXPECT_GE(check.max_entries_in_leaf, count <= 61 ? static_cast<int>(count) : 30);
  }
}

TEST(ArchiveWriter, OutputIsDeterministicAndKeepsTheLastFileOfAnId) {
  std::vector<ArchiveFile> files = numbered_files(200, 1);
  ArchiveFile again;
  // A second file with an existing id comes last in the list. The reader must see only that file,
  // and still 200 entries.
  again.id = files[10].id;
  again.bytes = {'n', 'e', 'w'};
  again.compress = true;
  files.push_back(again);
  const WrittenArchive first = write_archive(files, 512);
  // Writing the same input twice must give identical bytes.
  EXPECT_EQ(write_archive(files, 512).bytes, first.bytes);

  auto archive = dat::DatDatabase::open_memory(first.bytes);
  ASSERT_TRUE(archive.has_value()) << archive.error().display();
  EXPECT_EQ(archive->entries().size(), 200u);
  EXPECT_EQ(archive->get_file(again.id).value(), again.bytes);
  EXPECT_TRUE(archive->find(again.id)->compressed());
}

TEST(ArchiveWriter, WritesAWholeWorldOfCells) {
  // About as many entries as a full world's cell archive.
  const std::vector<ArchiveFile> files = numbered_files(130000, 0x8000);
  // The largest id, 0x02000000 + 129999 * 0x8000, still fits in 32 bits.
  const WrittenArchive written = write_archive(files, 1024);
  auto archive = dat::DatDatabase::open_memory(written.bytes);
  ASSERT_TRUE(archive.has_value()) << archive.error().display();
  ASSERT_EQ(archive->entries().size(), files.size());
  for (std::size_t i : {0u, 1u, 64999u, 129999u}) {
    EXPECT_EQ(archive->get_file(files[i].id).value(), files[i].bytes);
  }
}

TEST(ArchiveWriter, SaveFileReportsTheOperatingSystemError) {
  testing::TempDir dir;
  const Bytes bytes = {1, 2, 3};
  ASSERT_TRUE(save_file(dir.path() / "out.dat", bytes).has_value());
  EXPECT_EQ(std::filesystem::file_size(dir.path() / "out.dat"), 3u);
  // The parent directory `missing` does not exist, so the open fails with errno 2.
  auto failed = save_file(dir.path() / "missing" / "out.dat", bytes);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().text(), "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace ostrevane::write
