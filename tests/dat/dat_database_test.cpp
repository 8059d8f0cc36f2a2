/*
 * Opens archives that ArchiveImage or write_archive build in memory, from memory, from a temporary
 * file or through a counting source, and checks what comes back: the error's kind, text and parse
 * frame, the header, the sorted index of entries, and the bytes each fetch gives. The fixture
 * keeps every buffer and file alive for the whole test, so each opened database can go on reading
 * them. The directory tests cover the slots a walk visits, which duplicate id wins, and the
 * rejection of cycles, shared or overlapping nodes and too deep trees. The file tests cover data
 * chains, compression, threads and how many reads a fetch costs.
 */
#include "dat/dat_database.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "byte_sources.h"
#include "dat/strings.h"
#include "test_support.h"
#include "write/archive_writer.h"
#include "write/lrs_compressor.h"

namespace ostrevane::dat {
namespace {

using Bytes = std::vector<std::uint8_t>;
using write::ArchiveImage;
using write::DirectoryNode;

constexpr std::uint32_t kBlock = 256;  // payload 252
// Each block starts with a 4-byte pointer to the next block, so a block carries its size minus 4
// bytes of data.
constexpr std::uint32_t kPayload = kBlock - 4;
// The encoded size of one directory node; a node needs this many bytes however its blocks are laid
// out.
constexpr std::uint32_t kNodeSize = write::kDirectoryNodeSize;

// Deterministic filler bytes that differ by seed, so one file's data can't pass for another's.
Bytes pattern(std::size_t size, std::uint8_t seed) {
  Bytes out(size);
  // Bytes 256 apart differ by 1 or 2, never 0, because of the i / 251 term, so a block read from
  // the wrong place fails the comparison.
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<std::uint8_t>(seed + i * 7 + i / 251);
  return out;
}

// A directory entry with the given fields and fixed values for the rest; offset and size default
// to 0, which makes an entry with no data.
DatFileEntry make_entry(std::uint32_t id, std::uint32_t offset = 0, std::uint32_t size = 0,
                        std::uint32_t bit_flags = 0) {
  DatFileEntry entry;
  entry.bit_flags = bit_flags;
  entry.id = id;
  entry.offset = offset;
  entry.size = size;
  // Tying the timestamp to the id makes entries with different ids differ in more than the id
  // field, so equality checks catch a swapped entry.
  entry.timestamp = id ^ 0x5A5A;
  entry.version = 3;
  return entry;
}

// A directory node holding `entries`, whose branch slots keep whatever DirectoryNode gives them by
// default.
DirectoryNode leaf(std::vector<DatFileEntry> entries) {
  DirectoryNode node;
  // The count that is written is taken from the vector, so the two agree unless a test overwrites
  // entry_count afterwards on purpose.
  node.entry_count = static_cast<std::uint32_t>(entries.size());
  node.entries = std::move(entries);
  return node;
}

// Base for tests that open archives; each open helper returns the same expected type that the
// database's own factories return.
class DatDatabaseTest : public ::testing::Test {
 protected:
  // Opens `bytes` from memory; the fixture keeps them for as long as the test runs.
  std::expected<DatDatabase, DatError> open_bytes(Bytes bytes) {
    // emplace_back returns a reference to the stored element, so open_memory sees the buffer
    // inside kept_, not a temporary that would die when this returns.
    return DatDatabase::open_memory(kept_.emplace_back(std::move(bytes)));
  }
  // Opens `bytes` from a file holding them.
  std::expected<DatDatabase, DatError> open_file(const Bytes& bytes) {
    // The counter gives each file its own name, so opening several archives in one test never
    // overwrites a file that an earlier database still reads.
    return DatDatabase::open(dir_.write("archive-" + std::to_string(count_++) + ".dat", bytes));
  }

  // An archive whose root is `root`, written after everything already in `image`.
  std::expected<DatDatabase, DatError> open_with_root(ArchiveImage& image,
                                                      const DirectoryNode& root) {
    // The root is appended last and its offset goes into the header before finish(), so the header
    // written by finish() already points at the root.
    image.header().root_offset = image.append_node(root);
    return open_bytes(image.finish());
  }

  // A temporary directory for the files that open_file writes.
  testing::TempDir dir_;
  int count_ = 0;
  // A list never moves its elements when it grows, so earlier buffers stay where the databases
  // opened over them refer.
  std::list<Bytes> kept_;
};

// The single frame of a failed opening's BinRead error.
void expect_bin_read_frame(const std::expected<DatDatabase, DatError>& archive,
                           const std::string& root_text, const std::string& message,
                           std::uint32_t line) {
  // ASSERT here returns from this helper only; the calling test goes on, but any failure is still
  // recorded.
  ASSERT_FALSE(archive.has_value());
  ASSERT_EQ(archive.error().kind(), DatError::Kind::BinRead) << archive.error().display();
  // Safe to dereference here only because the kind was checked to be BinRead in the line above.
  const ParseError& parse = *archive.error().parse_error();
  EXPECT_EQ(parse.root_text(), root_text);
  ASSERT_EQ(parse.frames().size(), 1u);
  EXPECT_EQ(parse.frames()[0].message, message);
  EXPECT_EQ(parse.frames()[0].source, kLibSource);
  EXPECT_EQ(parse.frames()[0].line, line);
}

// Corruption errors display as a fixed prefix followed by the reason, so this helper compares the
// whole text.
void expect_corruption(const std::expected<DatDatabase, DatError>& archive,
                       const std::string& text) {
  ASSERT_FALSE(archive.has_value());
  EXPECT_EQ(archive.error().kind(), DatError::Kind::Corruption);
  EXPECT_EQ(archive.error().display(), "Corruption detected: " + text);
}

// A header cut at any length must fail at the field that was being read, with the same frame
// whether the archive comes from a file or from memory.
TEST_F(DatDatabaseTest, HeaderCutShortNamesTheFirstIncompleteField) {
  struct Field {
    const char* name;
    std::uint32_t line;
  };
  const Field fields[] = {
      {"magic", DatHeader::magic_line},
      {"block_size", DatHeader::block_size_line},
      {"file_size", DatHeader::file_size_line},
      {"dataset", DatHeader::dataset_line},
      {"subset", DatHeader::subset_line},
      {"free_head", DatHeader::free_head_line},
      {"free_tail", DatHeader::free_tail_line},
      {"free_count", DatHeader::free_count_line},
      {"root_offset", DatHeader::root_offset_line},
      {"new_lru", DatHeader::new_lru_line},
      {"old_lru", DatHeader::old_lru_line},
      {"use_lru", DatHeader::use_lru_line},
      {"master_map_id", DatHeader::master_map_id_line},
      {"engine_version", DatHeader::engine_version_line},
      {"game_version", DatHeader::game_version_line},
      {"version_string", DatHeader::version_string_line},
      {"version_minor", DatHeader::version_minor_line},
  };
  ArchiveImage image(kBlock);
  // A finished image with no directory, used only for its header bytes.
  const Bytes full = image.finish();
  // Every length short of the header's end: 319 names magic, 330 file_size, 390 version_string.
  for (std::size_t length = 0; length < 400; ++length) {
    SCOPED_TRACE(length);
    // Offset of the cut inside the header: any length below 320 fails at magic; for example length
    // 330 gives at = 10.
    const std::size_t at = length < 320 ? 0 : length - 320;
    // Fields 0 to 14 take 4 bytes each, version_string 16 and version_minor comes after it: at =
    // 10 gives index 2 (file_size), at = 65 gives 15, at = 79 gives 16.
    const std::size_t index = at < 60 ? at / 4 : at < 76 ? 15 : 16;
    const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
    // Only version_string reports "not enough bytes in reader" as its root; every other field
    // reports "failed to fill whole buffer".
    const char* root = index == 15 ? "not enough bytes in reader" : "failed to fill whole buffer";
    const std::string frame =
        std::string("While parsing field '") + fields[index].name + "' in DatHeader";
    // The same cut is opened both ways, so a file and a buffer must agree on the root text, the
    // message and the field's line.
    expect_bin_read_frame(open_file(cut), root, frame, fields[index].line);
    expect_bin_read_frame(open_bytes(cut), root, frame, fields[index].line);
  }
}

// Opening does not validate the magic, versions, LRU or version string: any values come back
// unchanged through header().
TEST_F(DatDatabaseTest, ExactHeaderWithEmptyDirectoryOpensWithAnyFieldValues) {
  ArchiveImage image(kBlock);
  image.header().magic = 0xDEADBEEF;
  image.header().engine_version = 0xFFFFFFFF;
  image.header().game_version = 7;
  image.header().version_minor = 0x12345678;
  image.header().use_lru = 0x80000001;
  image.header().version_string = {'v', '1', 0xFF, 0, 'x'};
  Bytes bytes = image.finish();
  // 400 bytes is the first length the previous test does not cut short, so the header here ends
  // exactly where the file ends.
  bytes.resize(400);

  auto archive = open_bytes(bytes);
  ASSERT_TRUE(archive.has_value()) << archive.error().display();
  EXPECT_EQ(archive->header(), image.header());
  EXPECT_TRUE(archive->entries().empty());
  // An id that is not in the index gives NotFound, and its text shows the id in hexadecimal
  // without a prefix.
  auto missing = archive->get_file(0x13000000);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().display(), "File ID 13000000 not found in provider");
}

TEST_F(DatDatabaseTest, ZeroHeaderWithEmptyDirectoryOpens) {
  // Nothing is read with the block size while the directory is empty.
  auto archive = open_bytes(Bytes(400, 0));
  ASSERT_TRUE(archive.has_value()) << archive.error().display();
  EXPECT_TRUE(archive->entries().empty());
  // The block size is checked only when data is read, so the zero size shows up here and not when
  // opening.
  auto data = archive->read_file_data(512, 1);
  ASSERT_FALSE(data.has_value());
  EXPECT_EQ(data.error().display(), "Corruption detected: block size 0 leaves no room for data");
}

// Sizes of 4 or less leave no bytes after the pointer; with an entry in the directory, opening
// must reject them.
TEST_F(DatDatabaseTest, BlockSizeWithoutRoomForDataIsRejected) {
  for (std::uint32_t block_size : {0u, 3u, 4u}) {
    ArchiveImage image(kBlock);
    // Only the header field changes; the image still lays out its blocks at 256 bytes.
    image.header().block_size = block_size;
    expect_corruption(open_with_root(image, leaf({make_entry(1)})),
                      "block size " + std::to_string(block_size) + " leaves no room for data");
  }
}

// Opening a directory path succeeds at the OS level, but the first read fails, so the error is a
// BinRead in magic with the OS error as its root.
TEST_F(DatDatabaseTest, DirectoryFailsInTheMagicField) {
  expect_bin_read_frame(DatDatabase::open(dir_.path()), "Is a directory (os error 21)",
                        "While parsing field 'magic' in DatHeader", DatHeader::magic_line);
}

// A path that cannot be opened is a PathError, not a read error, and its cause list holds the OS
// message alone.
TEST_F(DatDatabaseTest, MissingPathIsAPathError) {
  const std::filesystem::path path = dir_.path() / "no-such.dat";
  auto archive = DatDatabase::open(path);
  ASSERT_FALSE(archive.has_value());
  EXPECT_EQ(archive.error().kind(), DatError::Kind::PathError);
  EXPECT_EQ(archive.error().display(),
            "Failed to open file at " + path.string() + ": No such file or directory (os error 2)");
  // causes() lists the underlying errors below the displayed one: here exactly one.
  EXPECT_EQ(archive.error().causes(),
            std::vector<std::string>{"No such file or directory (os error 2)"});
}

// 3000 files written by the archive writer come back with their ids, timestamps, compression flags
// and bytes; every seventh is empty and every third compressed.
TEST_F(DatDatabaseTest, WrittenArchiveRoundTrips) {
  std::vector<write::ArchiveFile> files;
  for (std::uint32_t i = 0; i < 3000; ++i) {
    write::ArchiveFile file;
    file.id = 0x01000000u + i * 977u;
    // Sizes run from 0 up to 1499, so data chains take from no blocks up to six blocks of 252
    // bytes.
    file.bytes = pattern(i % 7 == 0 ? 0 : (i * 37) % 1500, static_cast<std::uint8_t>(i));
    file.compress = i % 3 == 0;
    file.timestamp = i;
    files.push_back(std::move(file));
  }
  auto archive = open_bytes(write::write_archive(files, kBlock).bytes);
  ASSERT_TRUE(archive.has_value()) << archive.error().display();
  ASSERT_EQ(archive->entries().size(), files.size());
  for (const write::ArchiveFile& file : files) {
    const DatFileEntry* entry = archive->find(file.id);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->timestamp, file.timestamp);
    EXPECT_EQ(entry->compressed(), file.compress);
    auto bytes = archive->get_file(file.id);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().display();
    EXPECT_EQ(*bytes, file.bytes) << file.id;
  }
  // Ids step by 977 from 0x01000000, so 0x01000001 is never written and must be missing.
  EXPECT_EQ(archive->find(0x01000001u), nullptr);
  EXPECT_EQ(archive->get_file(0x01000001u).error().kind(), DatError::Kind::NotFound);
}

// A node holds at most 61 entries: 61 are indexed, while a count of 62 or more makes the reader
// parse an entry past the node's bytes, which fails in bit_flags.
TEST_F(DatDatabaseTest, EntryCount61IsIndexedAnd62FailsInBitFlags) {
  std::vector<DatFileEntry> entries;
  // Ids are added in falling order, 1000 down to 940, so the index has to sort them.
  for (std::uint32_t k = 0; k < 61; ++k) entries.push_back(make_entry(1000 - k));
  {
    ArchiveImage image(kBlock);
    auto archive = open_with_root(image, leaf(entries));
    ASSERT_TRUE(archive.has_value()) << archive.error().display();
    ASSERT_EQ(archive->entries().size(), 61u);
    EXPECT_EQ(archive->entries().front().id, 940u);  // sorted by id
    EXPECT_EQ(*archive->find(1000), entries[0]);
  }
  // 0xFFFFFFFF checks that a huge count fails at the same entry rather than trying to size
  // anything by it.
  for (std::uint32_t count : {62u, 0xFFFFFFFFu}) {
    ArchiveImage image(kBlock);
    DirectoryNode node = leaf(entries);
    node.entry_count = count;
    expect_bin_read_frame(open_with_root(image, node), "failed to fill whole buffer",
                          "While parsing field 'bit_flags' in DatFileEntry",
                          DatFileEntry::bit_flags_line);
  }
}

TEST_F(DatDatabaseTest, EmptyLeafRootOpensEmpty) {
  ArchiveImage image(kBlock);
  auto archive = open_with_root(image, leaf({}));
  ASSERT_TRUE(archive.has_value()) << archive.error().display();
  EXPECT_TRUE(archive->entries().empty());
}

// The root's entry count decides which branch slots are walked: slots 0 through the count,
// skipping empty ones; an empty slot 0 makes the node a leaf, so none of its other slots is
// visited.
TEST_F(DatDatabaseTest, BranchSlotsVisitedFollowTheEntryCount) {
  constexpr std::uint32_t kPastEnd = 0x7FFFFF00;  // reading a node there would fail
  ArchiveImage image(kBlock);
  const std::uint32_t a = image.append_node(leaf({make_entry(10, 111), make_entry(11)}));
  const std::uint32_t c = image.append_node(leaf({make_entry(10, 333), make_entry(30)}));
  const std::uint32_t d = image.append_node(leaf({make_entry(40)}));

  struct Case {
    const char* name;
    std::array<std::uint32_t, 4> branches;
    std::uint32_t entry_count;
    std::vector<std::uint32_t> ids;  // indexed ids, own entries 1, 2, ... included
    std::uint32_t offset_of_10;      // which child's entry for id 10 remains
  };
  // Leaves A and C both hold id 10, at offsets 111 and 333; when both are walked, C comes later
  // and its entry is the one kept.
  const Case cases[] = {
      {"slot 0 empty makes a leaf", {0, a, c, d}, 1, {1}, 0},
      {"slot 0 empty, other slots past the end",
       {0, kPastEnd, kPastEnd, kPastEnd},
       3,
       {1, 2, 3},
       0},
      {"entry count 0 visits slot 0 only", {a, kPastEnd, c, d}, 0, {10, 11}, 111},
      {"entry count 2: A and C in order, D beyond the count",
       {a, 0, c, d},
       2,
       {1, 2, 10, 11, 30},
       333},
      {"entry count 3 reaches D", {a, 0, c, d}, 3, {1, 2, 3, 10, 11, 30, 40}, 333},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Each case appends its root to a copy, so roots of earlier cases don't pile up in the shared
    // image.
    ArchiveImage copy = image;
    DirectoryNode root;
    std::copy(test.branches.begin(), test.branches.end(), root.branches.begin());
    root.entry_count = test.entry_count;
    // The root's own entries get ids 1, 2, …, so they show up in the expected ids next to the
    // children's.
    for (std::uint32_t k = 0; k < test.entry_count; ++k) root.entries.push_back(make_entry(k + 1));
    auto archive = open_with_root(copy, root);
    ASSERT_TRUE(archive.has_value()) << archive.error().display();
    std::vector<std::uint32_t> ids;
    for (const DatFileEntry& entry : archive->entries()) ids.push_back(entry.id);
    EXPECT_EQ(ids, test.ids);
    // 0 marks cases in which id 10 is not indexed at all, so there is no offset to check.
    if (test.offset_of_10 != 0) {
      EXPECT_EQ(archive->find(10)->offset, test.offset_of_10);
    }
  }
}

// Among entries with one id, the last one met in the walk wins: the child's entry for 5 replaces
// the root's, and the second 7 in the root replaces the first.
TEST_F(DatDatabaseTest, LaterEntriesOfAnIdReplaceEarlierOnes) {
  ArchiveImage image(kBlock);
  // The child comes after its parent in the walk; within a node the later slot comes last.
  const std::uint32_t child = image.append_node(leaf({make_entry(5, 0x500), make_entry(6, 0x600)}));
  DirectoryNode root = leaf({make_entry(5, 0x100), make_entry(7, 0x700), make_entry(7, 0x701)});
  root.branches[0] = child;
  auto archive = open_with_root(image, root);
  ASSERT_TRUE(archive.has_value()) << archive.error().display();
  // Five entries with three distinct ids leave exactly three in the index.
  ASSERT_EQ(archive->entries().size(), 3u);
  EXPECT_EQ(archive->find(5)->offset, 0x500u);
  EXPECT_EQ(archive->find(6)->offset, 0x600u);
  EXPECT_EQ(archive->find(7)->offset, 0x701u);
}

// A directory tree in memory, written bottom-up and walked in pre-order as the reader must.
struct TreeNode {
  std::vector<DatFileEntry> entries;
  std::vector<std::unique_ptr<TreeNode>> children;  // slots 0..entries.size(); null is empty
};

// A random tree at most `depth` levels below this node; each node gets up to 5 entries if inner
// and up to 61 if a leaf.
std::unique_ptr<TreeNode> random_tree(std::mt19937& rng, int depth, std::uint32_t id_range) {
  auto node = std::make_unique<TreeNode>();
  // Below depth 0 every node is a leaf; above it one in four is a leaf anyway.
  const bool inner = depth > 0 && rng() % 4 != 0;
  // Inner nodes hold a few entries, so that the trees stay small; leaves up to all 61.
  const auto count = static_cast<std::uint32_t>(rng() % (inner ? 6 : 62));
  for (std::uint32_t k = 0; k < count; ++k) {
    node->entries.push_back(make_entry(static_cast<std::uint32_t>(rng() % id_range) * 0x01010101u,
                                       static_cast<std::uint32_t>(rng())));
  }
  if (inner) {
    for (std::uint32_t j = 0; j <= count; ++j) {
      // Slot 0 always gets a child, since an empty slot 0 would turn the node into a leaf and hide
      // its other children; the other slots stay empty one time in three.
      node->children.push_back(j == 0 || rng() % 3 != 0 ? random_tree(rng, depth - 1, id_range)
                                                        : nullptr);
    }
  }
  return node;
}

// Writes children before their parent, so their offsets are known when the parent's branch slots
// are filled; returns the offset of the node appended last.
std::uint32_t write_tree(ArchiveImage& image, const TreeNode& tree) {
  DirectoryNode node = leaf(tree.entries);
  for (std::size_t j = 0; j < tree.children.size(); ++j) {
    // An empty slot keeps the branch value that leaf() leaves there.
    if (tree.children[j]) node.branches[j] = write_tree(image, *tree.children[j]);
  }
  // Slots past the entry count are never visited, whatever they hold.
  if (!tree.children.empty() && tree.entries.size() + 1 < node.branches.size()) {
    // The size test keeps this write inside the branch array when every slot is in use.
    node.branches[tree.entries.size() + 1] = 0x7FFFFF00;
  }
  // The node goes after all of its subtree, so the root ends up as the last node appended.
  return image.append_node(node);
}

// Builds the expected index the way the reader must: pre-order, with later entries of an id
// replacing earlier ones; the map keeps ids sorted like entries().
void walk_tree(const TreeNode& tree, std::map<std::uint32_t, DatFileEntry>& index) {
  for (const DatFileEntry& entry : tree.entries) index.insert_or_assign(entry.id, entry);
  for (const auto& child : tree.children) {
    if (child) walk_tree(*child, index);
  }
}

TEST_F(DatDatabaseTest, IndexKeepsTheLastEntryOfEveryIdInPreOrder) {
  std::mt19937 rng(20240611);  // fixed: every run checks the same trees
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    // Few distinct ids make many repeats; many make a scattered, mostly unique index.
    const std::uint32_t id_range = round % 2 == 0 ? 50 : 0xFFFFFFFFu / 0x01010101u;
    // The second range, 255 values times 0x01010101, stays below 2^32 and spreads ids over all
    // four bytes.
    const std::unique_ptr<TreeNode> tree = random_tree(rng, 3, id_range);
    ArchiveImage image(kBlock);
    image.header().root_offset = write_tree(image, *tree);
    std::map<std::uint32_t, DatFileEntry> expected;
    walk_tree(*tree, expected);

    auto archive = open_bytes(image.finish());
    ASSERT_TRUE(archive.has_value()) << archive.error().display();
    ASSERT_EQ(archive->entries().size(), expected.size());
    std::size_t i = 0;
    // Compared in id order: the database's entries() must be sorted as the map is.
    for (const auto& [id, entry] : expected) EXPECT_EQ(archive->entries()[i++], entry);
  }
}

// Three ways of reaching a node a second time, each with its own message naming the node's offset
// in 8 hexadecimal digits.
TEST_F(DatDatabaseTest, DirectoryThatRevisitsANodeIsRejected) {
  {
    SCOPED_TRACE("a node that is its own child");
    ArchiveImage image(kBlock);
    // The root is the next thing appended, so its offset is known before it is written and can be
    // its own branch.
    const std::uint32_t root_at = image.next_offset();
    DirectoryNode root = leaf({make_entry(1)});
    root.branches[0] = root_at;
    expect_corruption(open_with_root(image, root),
                      "directory node at offset 0x00000200 leads back to one of its ancestors");
  }
  {
    SCOPED_TRACE("a grandchild pointing at the root");
    ArchiveImage image(kBlock);
    const std::uint32_t grandchild_at = image.next_offset();
    // Offsets are worked out before the nodes are written because the grandchild must point at a
    // root that comes later; the ASSERT_EQs confirm each guess.
    const std::uint32_t child_at = grandchild_at + 7 * kBlock;  // a node takes 7 blocks
    const std::uint32_t root_at = child_at + 7 * kBlock;
    DirectoryNode grandchild = leaf({make_entry(3)});
    grandchild.branches[0] = root_at;
    ASSERT_EQ(image.append_node(grandchild), grandchild_at);
    DirectoryNode child = leaf({make_entry(2)});
    child.branches[0] = grandchild_at;
    ASSERT_EQ(image.append_node(child), child_at);
    DirectoryNode root = leaf({make_entry(1)});
    root.branches[0] = child_at;
    expect_corruption(open_with_root(image, root), "directory node at offset 0x" +
                                                       hex_upper(root_at, 8) +
                                                       " leads back to one of its ancestors");
  }
  {
    // A node reached from two slots of one parent is not its own ancestor, so it gets the "reached
    // twice" message instead.
    SCOPED_TRACE("one node shared by two branches");
    ArchiveImage image(kBlock);
    const std::uint32_t shared = image.append_node(leaf({make_entry(2)}));
    DirectoryNode root = leaf({make_entry(1)});
    root.branches[0] = shared;
    root.branches[1] = shared;
    expect_corruption(open_with_root(image, root),
                      "directory node at offset 0x" + hex_upper(shared, 8) + " is reached twice");
  }
}

// Bytes that are all zero parse as an empty node, so each offset four bytes apart inside the run
// reads as a leaf of its own.
TEST_F(DatDatabaseTest, DirectoryOfOverlappingNodesIsRejected) {
  // Sixty-two leaves four bytes apart in one run of zeros (each an empty one-block node), all
  // children of the root: more nodes than the file could hold without sharing bytes.
  ArchiveImage image(kBlock);
  // One block long enough that the last leaf, 61 × 4 bytes in, still has a whole node's bytes
  // after it.
  const std::uint32_t leaves = image.append_block(0, Bytes(4 * 62 + kNodeSize, 0));
  DirectoryNode root = leaf({});
  // Entry count 61 makes the walk visit all 62 slots.
  for (std::uint32_t k = 0; k < 62; ++k) root.branches[k] = leaves + 4 * k;
  root.entry_count = 61;
  root.entries.assign(61, make_entry(1));
  const Bytes bytes = [&] {
    image.header().root_offset = image.append_node(root);
    return image.finish();
  }();
  // The most nodes that fit in the file without sharing bytes.
  const std::uint32_t nodes_that_fit = static_cast<std::uint32_t>(bytes.size()) / kNodeSize;
  // The root and leaves 0 to nodes_that_fit − 2 make nodes_that_fit nodes; leaf nodes_that_fit − 1
  // is the first beyond that count, and its offset is the one named.
  expect_corruption(open_bytes(bytes),
                    "directory has more nodes than the file has room for at node offset 0x" +
                        hex_upper(leaves + 4 * (nodes_that_fit - 1), 8));
}

TEST_F(DatDatabaseTest, NodesThatShareBlocksCannotOutgrowTheArchive) {
  // Every node of a ternary tree seven levels deep is one 16-byte block holding its three
  // branches, chained to one shared tail that holds 61 entries: 1093 nodes and 66673 entries
  // (1.6 MB of index) from about 20 KB of archive. Disjoint nodes would need 1.9 MB.
  constexpr std::uint32_t kSmallBlock = 16;  // payload 12: the three branches
  ArchiveImage image(kSmallBlock);
  DirectoryNode shape;
  shape.entry_count = 61;
  for (std::uint32_t i = 0; i < 61; ++i) shape.entries.push_back(make_entry(i + 1));
  // A full node encoded once; its first 12 bytes are the three branches that each small block
  // holds for itself.
  const Bytes node_bytes = write::encode_node(shape);
  // The rest of the node, entry count and 61 entries, is one chain that every small block points
  // at.
  const std::uint32_t tail = image.append_chain(std::span(node_bytes).subspan(12));

  // Appends a subtree of `levels` levels, children first, and returns its root block; level 1
  // blocks keep three zero branches and are leaves.
  std::function<std::uint32_t(int)> subtree = [&](int levels) {
    std::uint32_t branches[3] = {};
    if (levels > 1) {
      for (std::uint32_t& branch : branches) branch = subtree(levels - 1);
    }
    Bytes payload(12);
    std::memcpy(payload.data(), branches, sizeof branches);
    // The block's own 12 bytes are its branches, and its pointer leads into the shared tail, so
    // each node reads as a whole node.
    return image.append_block(tail, payload);
  };
  // 3^0 + … + 3^6 = 1093 blocks of 16 bytes, about 17.5 KB, plus the tail.
  const std::uint32_t root = subtree(7);
  image.header().root_offset = root;
  const Bytes bytes = image.finish();
  // Confirms the archive really is small, so the node count, not the file size, is what must trip
  // the check.
  ASSERT_LT(bytes.size(), 21'000u);

  // The walk stops at the first node beyond what the archive could hold apart.
  auto archive = open_bytes(bytes);
  ASSERT_FALSE(archive.has_value());
  EXPECT_EQ(archive.error().kind(), DatError::Kind::Corruption);
  EXPECT_TRUE(archive.error().display().starts_with(
      "Corruption detected: directory has more nodes than the file has room for at node offset "
      "0x"))
      << archive.error().display();
}

TEST_F(DatDatabaseTest, DirectoryDepthIsBounded) {
  // A chain of nodes, each the only child of the one before, deepest first and root last.
  auto chain = [](std::uint32_t levels, std::uint32_t* deepest) {
    // Each level is appended before the one above it, which then points at it through slot 0.
    ArchiveImage image(kBlock);
    std::uint32_t below = 0;
    for (std::uint32_t level = levels; level > 0; --level) {
      DirectoryNode node = leaf({make_entry(level)});
      node.branches[0] = below;
      below = image.append_node(node);
      // The first node appended is the deepest one, the node the error must name.
      if (level == levels) *deepest = below;
    }
    image.header().root_offset = below;
    return image.finish();
  };
  std::uint32_t deepest = 0;
  auto archive = open_bytes(chain(64, &deepest));
  ASSERT_TRUE(archive.has_value()) << archive.error().display();
  EXPECT_EQ(archive->entries().size(), 64u);

  // One level more than the limit: the walk must stop at the deepest node, the 65th.
  const Bytes too_deep = chain(65, &deepest);
  expect_corruption(open_bytes(too_deep),
                    "directory deeper than 64 levels at node offset 0x" + hex_upper(deepest, 8));
}

// A node cut short fails with an Io error, not a parse error with a frame.
TEST_F(DatDatabaseTest, DirectoryNodeCutShortFailsWithIo) {
  ArchiveImage image(kBlock);
  const std::uint32_t node = image.append_node(leaf({make_entry(1)}));
  image.header().root_offset = node;
  Bytes bytes = image.finish();
  // 1000 bytes is less than the node's seven blocks of 256, so its chain runs off the end.
  bytes.resize(node + 1000);
  auto archive = open_bytes(bytes);
  ASSERT_FALSE(archive.has_value());
  EXPECT_EQ(archive.error().kind(), DatError::Kind::Io);
  EXPECT_EQ(archive.error().display(), "IO error: failed to fill whole buffer");
}

// Chains of file data, read through entries of a one-leaf directory.
class FileChainTest : public DatDatabaseTest {
 protected:
  // Opens an archive whose directory is a single leaf root holding `entries`.
  std::expected<DatDatabase, DatError> open_with(ArchiveImage& image,
                                                 std::vector<DatFileEntry> entries) {
    return open_with_root(image, leaf(std::move(entries)));
  }
};

// A chain is followed only until the entry's size is gathered, so a bad pointer in the block that
// completes the data is never used.
TEST_F(FileChainTest, ChainStopsOnceTheSizeIsGathered) {
  ArchiveImage image(kBlock);
  const Bytes data = pattern(3 * kPayload, 1);
  const std::uint32_t first = image.append_chain(data);
  // The second block completes the data: its pointer is read but not followed.
  image.patch_u32(image.chain_block(first, 1), 0xFFFFFF00);
  // The size is two payloads, so the second block delivers the last byte.
  auto archive = open_with(image, {make_entry(1, first, 2 * kPayload)});
  ASSERT_TRUE(archive.has_value()) << archive.error().display();
  auto bytes = archive->get_file(1);
  ASSERT_TRUE(bytes.has_value()) << bytes.error().display();
  EXPECT_EQ(*bytes, Bytes(data.begin(), data.begin() + 2 * kPayload));
  // Fetching again reads again and gives the same bytes.
  EXPECT_EQ(archive->get_file(1).value(), *bytes);
}

// Once a block's pointer is 0 the reader keeps going straight on from that block's data, crossing
// padding and later blocks, until the size is gathered.
TEST_F(FileChainTest, LastBlockDeliversTheRestInOneRun) {
  ArchiveImage image(kBlock);
  const Bytes data = pattern(300, 2);  // two blocks, the second holding 48 bytes
  const std::uint32_t first = image.append_chain(data);
  const Bytes after = pattern(kPayload, 3);
  // Appended straight after the second block, so its pointer bytes and payload are the next bytes
  // read.
  image.append_block(0xABCDEF01, after);
  // 600 bytes: 252 from the first block, then 348 from the second's payload on, running over
  // its zero padding into the block after it.
  auto archive = open_with(image, {make_entry(1, first, 600)});
  ASSERT_TRUE(archive.has_value()) << archive.error().display();
  Bytes expected = data;
  expected.resize(2 * kPayload, 0);                           // the second block's padding
  // The pointer is stored little-endian, so 0xABCDEF01 appears lowest byte first.
  expected.insert(expected.end(), {0x01, 0xEF, 0xCD, 0xAB});  // the third block's pointer
  expected.insert(expected.end(), after.begin(), after.begin() + 92);
  ASSERT_EQ(expected.size(), 600u);
  EXPECT_EQ(archive->get_file(1).value(), expected);
}

// A single block with pointer 0 gives all 700 bytes in one run, though one payload holds only 252.
TEST_F(FileChainTest, OneBlockChainDeliversMoreThanOnePayload) {
  ArchiveImage image(kBlock);
  const Bytes data = pattern(700, 4);
  const std::uint32_t block = image.append_block(0, data);
  auto archive = open_with(image, {make_entry(1, block, 700)});
  ASSERT_TRUE(archive.has_value()) << archive.error().display();
  EXPECT_EQ(archive->get_file(1).value(), data);
}

// Chains that lead off the end of the archive, or start there, fail with the same Io error, and a
// failed fetch doesn't stop later fetches.
TEST_F(FileChainTest, ChainOffTheEndOfTheArchiveFailsWithIo) {
  ArchiveImage image(kBlock);
  const Bytes data = pattern(2 * kPayload, 5);
  const std::uint32_t past = image.append_chain(data);
  // The chain's first block now leads far past the archive, so entry 1 fails after its first
  // payload.
  image.patch_u32(past, 0x7FFFFFF0);  // first block points past the end
  const std::uint32_t whole = image.append_chain(data);
  // Entry 3 starts past the end; entry 4 starts so close to 2^32 that its 4-byte pointer would run
  // past the 32-bit limit.
  auto archive =
      open_with(image, {make_entry(1, past, 2 * kPayload), make_entry(2, whole, 2 * kPayload),
                        make_entry(3, 0x7FFFFFF0, 1), make_entry(4, 0xFFFFFFFE, 1)});
  ASSERT_TRUE(archive.has_value()) << archive.error().display();
  for (std::uint32_t id : {1u, 3u, 4u}) {
    auto bytes = archive->get_file(id);
    ASSERT_FALSE(bytes.has_value());
    EXPECT_EQ(bytes.error().kind(), DatError::Kind::Io);
    EXPECT_EQ(bytes.error().display(), "IO error: failed to fill whole buffer");
  }
  EXPECT_EQ(archive->get_file(2).value(), data);  // a failure leaves the archive usable
}

// The directory is written before the data, so opening still works and only fetching the entry
// runs into the cut.
TEST_F(FileChainTest, TruncatedArchiveEndsTheChainWithIo) {
  ArchiveImage image(kBlock);
  const Bytes data = pattern(2 * kPayload, 6);
  // The directory first, so that the file's chain is the end of the archive.
  const std::uint32_t first = image.next_offset() + 7 * kBlock;  // a node takes 7 blocks
  image.header().root_offset = image.append_node(leaf({make_entry(1, first, 2 * kPayload)}));
  ASSERT_EQ(image.append_chain(data), first);
  // Cuts inside the first pointer, the first payload, the second pointer and the last payload byte
  // all give the same Io error.
  for (std::uint32_t cut : {first + 2, first + 100, first + kBlock + 3, first + 2 * kBlock - 1}) {
    SCOPED_TRACE(cut);
    Bytes bytes = image.finish();
    bytes.resize(cut);
    auto archive = open_bytes(bytes);
    ASSERT_TRUE(archive.has_value()) << archive.error().display();
    auto file = archive->get_file(1);
    ASSERT_FALSE(file.has_value());
    EXPECT_EQ(file.error().display(), "IO error: failed to fill whole buffer");
  }
}

// Entries of size 0 give empty data whatever their flags or offset, even an offset past the end,
// so nothing is read for them.
TEST_F(FileChainTest, EmptyEntriesReadNothing) {
  ArchiveImage image(kBlock);
  auto archive = open_with(
      image, {make_entry(1, 0, 0), make_entry(2, 0, 0, 1), make_entry(3, 0x7FFFFFF0, 0, 1)});
  ASSERT_TRUE(archive.has_value()) << archive.error().display();
  for (std::uint32_t id : {1u, 2u, 3u}) {
    auto bytes = archive->get_file(id);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().display();
    EXPECT_TRUE(bytes->empty());
  }
}

// Compressed entries come back expanded, while read_file_data hands back the stored bytes as they
// are.
TEST_F(FileChainTest, CompressedEntriesAreExpanded) {
  ArchiveImage image(kBlock);
  Bytes text;
  for (int i = 0; i < 400; ++i) {
    text.push_back(static_cast<std::uint8_t>("scenery "[i % 8] + i / 50));
  }
  const DatFileEntry packed = image.append_file(1, text, true);
  // Declared length 10, but the stream yields only "ab".
  const Bytes short_stream = {10, 0, 0, 0, 0x00, 'a', 'b'};
  // The stream starts with its declared length as a 4-byte little-endian number; entry 2 stores
  // its 7 bytes under flags that mark it compressed.
  const std::uint32_t short_at = image.append_chain(short_stream);
  auto archive = open_with(image, {packed, make_entry(2, short_at, 7, 0x3)});
  ASSERT_TRUE(archive.has_value()) << archive.error().display();
  EXPECT_LT(packed.size, text.size());
  EXPECT_EQ(archive->get_file(1).value(), text);
  EXPECT_EQ(archive->get_file(2).value(), (Bytes{'a', 'b'}));
  // The stored bytes stay available as they are.
  EXPECT_EQ(archive->read_file_data(packed.offset, packed.size).value(), write::compress_lrs(text));
}

// An entry whose size exceeds the archive's length is refused with the short-read error, although
// a looping chain could deliver that many bytes.
TEST_F(FileChainTest, SizeBeyondTheArchiveIsRefusedBeforeReading) {
  ArchiveImage image(kBlock);
  // A block pointing at itself could deliver any amount of bytes.
  const std::uint32_t loop = image.append_block(0, {});
  image.patch_u32(loop, loop);
  // 0xFFFFFFF0 and 5000 both exceed this archive's length.
  auto archive = open_with(image, {make_entry(1, loop, 0xFFFFFFF0), make_entry(2, loop, 5000)});
  ASSERT_TRUE(archive.has_value()) << archive.error().display();
  for (std::uint32_t id : {1u, 2u}) {
    auto bytes = archive->get_file(id);
    ASSERT_FALSE(bytes.has_value());
    EXPECT_EQ(bytes.error().display(), "IO error: failed to fill whole buffer");
  }
  // Within the archive's length the cycle is simply followed until the size is gathered.
  auto small = archive->read_file_data(loop, 3 * kPayload);
  ASSERT_TRUE(small.has_value());
  EXPECT_EQ(small->size(), 3 * kPayload);
}

// The database is moved into new objects twice and must still read its file through the last one.
TEST_F(DatDatabaseTest, MovedArchiveKeepsItsFileAndIndex) {
  std::vector<write::ArchiveFile> files(1);
  files[0].id = 0x13000000;
  files[0].bytes = pattern(1000, 9);
  auto opened = open_bytes(write::write_archive(files, kBlock).bytes);
  ASSERT_TRUE(opened.has_value());
  // Moving leaves `opened` holding an object that has been moved from; only the new objects are
  // used after this.
  DatDatabase moved = std::move(*opened);
  DatDatabase assigned = std::move(moved);
  EXPECT_EQ(assigned.get_file(0x13000000).value(), files[0].bytes);
}

// What an opened archive gives: the error, or the header and every entry's fetch.
std::string describe(const std::expected<DatDatabase, DatError>& archive) {
  // The error text when opening fails; otherwise one line for the block size and one line per
  // entry.
  if (!archive) return archive.error().display();
  std::string text = "block size " + std::to_string(archive->header().block_size) + "\n";
  for (const DatFileEntry& entry : archive->entries()) {
    auto bytes = archive->get_file(entry.id);
    text += hex_upper(entry.id, 8) + ": ";
    if (!bytes) {
      text += bytes.error().display() + "\n";
      continue;
    }
    std::uint64_t sum = 0;
    // A wrapping 64-bit checksum, enough to tell byte sequences apart in the comparison without
    // printing them.
    for (std::uint8_t b : *bytes) sum = sum * 31 + b;
    text += std::to_string(bytes->size()) + " bytes, sum " + std::to_string(sum) + "\n";
  }
  return text;
}

// Files with ids 31 apart, sizes (i × 53) % 700 starting at 0, and every fourth one compressed.
std::vector<write::ArchiveFile> some_files(std::uint32_t count) {
  std::vector<write::ArchiveFile> files;
  for (std::uint32_t i = 0; i < count; ++i) {
    write::ArchiveFile file;
    // Distinct ids spaced so they spread over many leaves of the written directory.
    file.id = 0x02000000u + i * 31u;
    file.bytes = pattern((i * 53) % 700, static_cast<std::uint8_t>(i));
    file.compress = i % 4 == 0;
    files.push_back(std::move(file));
  }
  return files;
}

// Any cut must give identical errors, or identical entries and fetches, whether the archive comes
// from a file or from memory.
TEST_F(DatDatabaseTest, FileAndMemoryOpenAlike) {
  // Every cut of an archive with a two-level directory, from inside the header to past its
  // last node: the same error, or the same entries and fetches, from a file and from memory.
  const Bytes full = write::write_archive(some_files(150), 64).bytes;
  // Steps of 7 through the first 500 bytes, which hold the header, then steps of 211 over the
  // rest.
  for (std::size_t length = 300; length <= full.size(); length += length < 500 ? 7 : 211) {
    SCOPED_TRACE(length);
    const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_EQ(describe(open_bytes(cut)), describe(open_file(cut)));
  }
  const std::string whole = describe(open_bytes(full));
  EXPECT_EQ(whole, describe(open_file(full)));
  // One header line plus one line per entry: all 150 files are indexed from the whole archive.
  EXPECT_EQ(std::count(whole.begin(), whole.end(), '\n'), 151);
}

// A pipe, named or not, is no archive: it is refused as not a regular file, at once (opening a
// named one without a writer would otherwise wait for one forever), before any read or seek.
TEST_F(DatDatabaseTest, PipesAreRefusedWithoutWaiting) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no FIFOs, nor a path that opens an anonymous pipe (/proc/self/fd)";
#else
  // A named FIFO inside the test's temporary directory.
  const std::filesystem::path fifo = dir_.path() / "fifo.dat";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  // On Linux this path reopens the read end of the unnamed pipe by its descriptor.
  const std::string anonymous = "/proc/self/fd/" + std::to_string(ends[0]);
  for (const std::string& path : {fifo.string(), anonymous}) {
    // Neither path has a writer attached, so a blocking open of the FIFO would not return; the
    // refusal must come before that.
    auto archive = DatDatabase::open(path);
    ASSERT_FALSE(archive.has_value()) << path;
    EXPECT_EQ(archive.error().kind(), DatError::Kind::PathError) << path;
    EXPECT_EQ(archive.error().display(), "Failed to open file at " + path + ": not a regular file");
  }
  ::close(ends[0]);
  ::close(ends[1]);
#endif
}

// Four threads fetch and look up entries of one database at the same time and must get the same
// bytes as one thread did alone.
TEST_F(DatDatabaseTest, ThreadsReadOneArchiveAtOnce) {
  std::vector<write::ArchiveFile> files = some_files(2000);
  files[7].bytes = pattern(40000, 1);  // a chain of many blocks
  const Bytes bytes = write::write_archive(files, 256).bytes;
  for (bool from_file : {false, true}) {
    SCOPED_TRACE(from_file ? "file" : "memory");
    auto archive = from_file ? open_file(bytes) : open_bytes(bytes);
    ASSERT_TRUE(archive.has_value()) << archive.error().display();
    std::vector<Bytes> expected;
    for (const DatFileEntry& entry : archive->entries()) {
      expected.push_back(archive->get_file(entry.id).value());
    }
    // Atomic because every thread may add to it.
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < 4; ++t) {
      threads.emplace_back([&, t] {
        const std::size_t n = expected.size();
        for (std::size_t k = 0; k < 3 * n; ++k) {
          // Each thread in its own order.
          const std::size_t i = (k * (2 * t + 1) + t * 97) % n;
          // Looks the entry up again by id, so find() runs across threads too.
          const DatFileEntry* entry = archive->find(archive->entries()[i].id);
          auto data = archive->get_file(entry->id);
          if (!data || *data != expected[i]) ++mismatches;
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(mismatches.load(), 0);
  }
}

// Opens `bytes` through a counting source, which stays readable through the returned pointer.
std::pair<std::expected<DatDatabase, DatError>, test::CountingSource*> open_counted(
    std::span<const std::uint8_t> bytes) {
  // The database takes ownership of the counting source; the raw pointer stays valid only as long
  // as the database does.
  auto counting = std::make_unique<test::CountingSource>(std::make_shared<MemorySource>(bytes));
  test::CountingSource* counter = counting.get();
  return {DatDatabase::open_source(std::move(counting)), counter};
}

// Opening reads the header once and each node in one read, since a node's blocks are written one
// after another and a read ahead covers them.
TEST_F(DatDatabaseTest, OpeningReadsEachDirectoryNodeOnce) {
  // One read for the header, then one per node: a node's blocks follow one another, whether
  // they are 7 blocks of 256 bytes or 29 of 64.
  for (std::uint32_t block_size : {256u, 64u}) {
    SCOPED_TRACE(block_size);
    const write::WrittenArchive written = write::write_archive(some_files(5000), block_size);
    ASSERT_GT(written.node_offsets.size(), 80u);
    auto [archive, counter] = open_counted(written.bytes);
    ASSERT_TRUE(archive.has_value()) << archive.error().display();
    EXPECT_EQ(archive->entries().size(), 5000u);
    // One read for the header, one for each node the writer reports.
    EXPECT_EQ(counter->reads(), 1 + written.node_offsets.size());
  }
}

// 338 entries all start on one 5-byte block pointing at itself and each asks for 64 KiB, so each
// fetch has to cost one read.
TEST_F(DatDatabaseTest, EntriesOnOneSelfLoopingBlockCostOneReadEach) {
  // The ring's 338 cell entries all on one 5-byte block that points at itself, each asking for
  // 64 KiB, in an archive of 64 KiB. Block by block: two reads per byte, 44 million reads.
  constexpr std::uint32_t kLength = 64 << 10;
  ArchiveImage image(5);
  const std::uint8_t payload = 0x5A;
  const std::uint32_t loop = image.append_block(0, std::span(&payload, 1));
  image.patch_u32(loop, loop);
  std::vector<DatFileEntry> entries;
  // Ids over a 13 × 13 grid, two per cell: 13 × 13 × 2 = 338 entries.
  for (std::uint32_t x = 0xA3; x <= 0xAF; ++x) {
    for (std::uint32_t y = 0xAE; y <= 0xBA; ++y) {
      entries.push_back(make_entry((x << 24) | (y << 16) | 0xFFFE, loop, kLength));
      entries.push_back(make_entry((x << 24) | (y << 16) | 0xFFFF, loop, kLength));
    }
  }
  image.header().root_offset = image.append_directory(entries);
  Bytes bytes = image.finish();
  // The archive is padded to exactly 64 KiB, so each 64 KiB size fits within its length and isn't
  // refused before reading.
  ASSERT_LE(bytes.size(), kLength);
  bytes.resize(kLength);

  auto [archive, counter] = open_counted(bytes);
  ASSERT_TRUE(archive.has_value()) << archive.error().display();
  const std::uint64_t opening = counter->reads();
  // The index is at most 7 nodes, and each node costs one read.
  EXPECT_LE(opening, 1u + 7u);  // the header and each of the (at most 7) nodes
  for (const DatFileEntry& entry : entries) {
    auto data = archive->get_file(entry.id);
    ASSERT_TRUE(data.has_value()) << data.error().display();
    ASSERT_EQ(*data, Bytes(kLength, payload));
  }
  // Only the reads made after opening are counted: exactly one per fetch.
  EXPECT_EQ(counter->reads() - opening, entries.size());
}

// Each fetch starts at another block of one loop of scattered blocks and must give what the plain
// block-by-block walk gives, at a bounded number of reads and bytes.
TEST_F(DatDatabaseTest, IdsAcrossALoopOfScatteredBlocksCostAboutTheLoop) {
  // 300 ids starting at different blocks of one loop of 2000 scattered 5-byte blocks, each
  // asking for about 8 KB (four laps). Block by block each fetch is 16,000 reads; here each
  // costs a few reads and a few times the loop's bytes, and gives the plain walk's bytes.
  constexpr std::uint32_t kBlocks = 2000;
  ArchiveImage image(5);
  std::vector<std::uint32_t> order(kBlocks);
  for (std::uint32_t k = 0; k < kBlocks; ++k) {
    const std::uint8_t payload = static_cast<std::uint8_t>(k * 7);
    // Blocks are appended one after another, each with one payload byte; only the pointers added
    // below make them a loop.
    order[k] = image.append_block(0, std::span(&payload, 1));
  }
  std::shuffle(order.begin(), order.end(), std::mt19937(3));
  // Links the blocks in shuffled order, closing the loop from the last block back to the first.
  for (std::uint32_t k = 0; k < kBlocks; ++k) image.patch_u32(order[k], order[(k + 1) % kBlocks]);
  std::vector<DatFileEntry> entries;
  for (std::uint32_t i = 0; i < 300; ++i) {
    entries.push_back(make_entry(0x0A000000 + i, order[(i * 613) % kBlocks], 8000 + i));
  }
  image.header().root_offset = image.append_directory(entries);
  const Bytes bytes = image.finish();

  auto [archive, counter] = open_counted(bytes);
  ASSERT_TRUE(archive.has_value()) << archive.error().display();
  // A separate source for the reference walk, so its reads don't add to the counter.
  const MemorySource plain_source(bytes);
  for (const DatFileEntry& entry : entries) {
    // Counts each fetch on its own.
    counter->reset();
    auto data = archive->get_file(entry.id);
    ASSERT_TRUE(data.has_value()) << data.error().display();
    ASSERT_EQ(*data, test::plain_chain_read(plain_source, 5, entry.offset, entry.size).value());
    EXPECT_LE(counter->reads(), 16u);
    // At most four times the loop's 10,000 bytes plus 16 KiB, the size of the reader's first read
    // ahead in the chain reader tests.
    EXPECT_LE(counter->bytes(), 4u * 5 * kBlocks + (16u << 10));
  }
}

}  // namespace
}  // namespace ostrevane::dat
