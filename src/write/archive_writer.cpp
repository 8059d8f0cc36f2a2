/*
 * Builds archive images in memory and writes them to disk. ArchiveImage grows a byte vector in
 * whole blocks after a 400-byte lead holding the header area at 320. write_archive drives it: file
 * data chains first, then the B-tree directory, then the header. Every append lands at
 * next_offset(), so chains are contiguous and offsets already handed out stay valid. The header
 * lives in header_ until finish() encodes it, so root_offset and any other header edits must come
 * before finish().
 */
#include "write/archive_writer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "platform/file_system.h"
#include "write/byte_writer.h"
#include "write/lrs_compressor.h"

namespace ostrevane::write {

namespace {

// The header occupies bytes 320 to 400, and the first block starts at or after 400 so that no
// block overlaps it.
constexpr std::uint32_t kHeaderOffset = 320;
constexpr std::uint32_t kHeaderEnd = 400;

// Stores in host order, which byte_writer.h asserts is little-endian. An offset past the end first
// extends the image with zeros.
void store_u32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  if (bytes.size() < at + 4) bytes.resize(at + 4, 0);
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

// Six u32 fields make 24 bytes. 62 branches, the count and 61 entries give 248 + 4 + 1464 = 1716
// bytes, one node.
void encode_entry(ByteWriter& out, const dat::DatFileEntry& entry) {
  out.u32(entry.bit_flags);
  out.u32(entry.id);
  out.u32(entry.offset);
  out.u32(entry.size);
  out.u32(entry.timestamp);
  out.u32(entry.version);
}

// Fifteen u32 fields in stored order, then the version string's bytes, then version_minor;
// reordering the list moves fields within the header.
std::vector<std::uint8_t> encode_header(const dat::DatHeader& h) {
  ByteWriter out;
  for (std::uint32_t v : {h.magic, h.block_size, h.file_size, h.dataset, h.subset, h.free_head,
                          h.free_tail, h.free_count, h.root_offset, h.new_lru, h.old_lru, h.use_lru,
                          h.master_map_id, h.engine_version, h.game_version}) {
    out.u32(v);
  }
  out.raw(std::span<const std::uint8_t>(h.version_string));
  out.u32(h.version_minor);
  return out.take();
}

// Entries a subtree of `height` levels holds at most: 62^height - 1.
std::uint64_t subtree_capacity(int height) {
  std::uint64_t capacity = 1;
  for (int i = 0; i < height; ++i) capacity *= kNodeBranches;
  return capacity - 1;
}

// Writes the B-tree over `entries` (sorted by id) below a node whose offset goes to
// `order[slot]`; children first, so every branch offset is known when its parent is written.
std::uint32_t write_subtree(ArchiveImage& image, std::span<const dat::DatFileEntry> entries,
                            std::vector<std::uint32_t>& order) {
  // The slot is reserved before recursing, so `order` is in pre-order even though each offset is
  // filled in only after the node's children are written.
  const std::size_t slot = order.size();
  order.push_back(0);
  DirectoryNode node;
  const std::size_t n = entries.size();
  if (n <= kNodeEntrySlots) {
    node.entries.assign(entries.begin(), entries.end());
  } else {
    // The least height whose capacity covers n: for n = 100, 61 < 100 <= 3843 gives height 2.
    int height = 1;
    while (subtree_capacity(height) < n) ++height;
    // As few children as the lower levels can hold, the entries spread evenly between them.
    const std::uint64_t child_capacity = subtree_capacity(height - 1);
    // This is ceil((n + 1) / (child_capacity + 1)), because k children and k - 1 separators hold k
    // * child_capacity + k - 1 entries. For n = 100 it gives 2 children. The height's capacity
    // limits it to 62, so a node never gets more than 61 separators.
    const std::size_t children = std::max<std::size_t>(
        2, static_cast<std::size_t>((n + 1 + child_capacity) / (child_capacity + 1)));
    // Entries left for the children once the separators are taken. For n = 100 that is 99, split
    // as 50 and 49, with the first below % children children getting one extra.
    const std::size_t below = n - (children - 1);
    std::size_t at = 0;
    for (std::size_t c = 0; c < children; ++c) {
      const std::size_t count = below / children + (c < below % children ? 1 : 0);
      node.branches[c] = write_subtree(image, entries.subspan(at, count), order);
      at += count;
      // The entry after each child but the last is this node's separator, keeping ids ascending
      // across branch, entry, branch.
      if (c + 1 < children) node.entries.push_back(entries[at++]);
    }
  }
  node.entry_count = static_cast<std::uint32_t>(node.entries.size());
  const std::uint32_t offset = image.append_node(node);
  order[slot] = offset;
  return offset;
}

}  // namespace

std::vector<std::uint8_t> encode_node(const DirectoryNode& node) {
  ByteWriter out;
  for (std::uint32_t branch : node.branches) out.u32(branch);
  out.u32(node.entry_count);
  // Entries past 61 are dropped and entry_count is stored as given, so a node's count and entries
  // may disagree.
  const std::size_t stored = std::min(node.entries.size(), kNodeEntrySlots);
  for (std::size_t k = 0; k < stored; ++k) encode_entry(out, node.entries[k]);
  out.zeros(kDirectoryNodeSize - out.size());
  return out.take();
}

ArchiveImage::ArchiveImage(std::uint32_t block_size) : block_size_(block_size) {
  // With 4 or fewer bytes, payload_size() would be zero or wrap, and append_chain divides by it.
  if (block_size <= 4) throw std::invalid_argument("a block needs room for data after its pointer");
  header_.magic = kDefaultMagic;
  header_.block_size = block_size;
  constexpr char kVersion[] = "ostrevane-write";
  std::memcpy(header_.version_string.data(), kVersion, sizeof kVersion - 1);
  // Rounds 400 up to a block multiple: block size 1024 gives 1024, block size 100 gives 400.
  const std::uint64_t first_block = (kHeaderEnd + block_size - 1) / block_size * block_size;
  bytes_.assign(static_cast<std::size_t>(first_block), 0);
}

std::uint32_t ArchiveImage::append_block(std::uint32_t next,
                                         std::span<const std::uint8_t> payload) {
  const std::uint32_t offset = next_offset();
  // Short payloads are zero-padded, so every block takes at least block_size bytes and later
  // appends stay on the block grid.
  const std::size_t stored = std::max<std::size_t>(payload.size(), payload_size());
  bytes_.resize(bytes_.size() + 4 + stored, 0);
  std::memcpy(bytes_.data() + offset, &next, sizeof next);
  if (!payload.empty()) std::memcpy(bytes_.data() + offset + 4, payload.data(), payload.size());
  return offset;
}

std::uint32_t ArchiveImage::append_chain(std::span<const std::uint8_t> data) {
  const std::uint32_t first = next_offset();
  // The ceiling of size over payload, at least 1. With block size 1024 (payload 1020), 2500 bytes
  // take 3 blocks, the last holding 460.
  const std::size_t blocks =
      std::max<std::size_t>(1, (data.size() + payload_size() - 1) / payload_size());
  for (std::size_t b = 0; b < blocks; ++b) {
    const std::size_t from = b * payload_size();
    const std::size_t count = std::min<std::size_t>(payload_size(), data.size() - from);
    // Blocks go back to back, so the following block starts one block size after this one.
    const std::uint32_t next = b + 1 < blocks ? next_offset() + block_size_ : 0;
    append_block(next, data.subspan(from, count));
  }
  return first;
}

std::uint32_t ArchiveImage::append_node(const DirectoryNode& node) {
  return append_chain(encode_node(node));
}

dat::DatFileEntry ArchiveImage::append_file(std::uint32_t id, std::span<const std::uint8_t> bytes,
                                            bool compress) {
  dat::DatFileEntry entry;
  entry.id = id;
  std::vector<std::uint8_t> packed;
  if (compress) {
    // The span now views `packed`, so the size and flag describe the stored form.
    packed = compress_lrs(bytes);
    bytes = packed;
    entry.bit_flags |= 1;
  }
  entry.size = static_cast<std::uint32_t>(bytes.size());
  entry.offset = bytes.empty() ? 0 : append_chain(bytes);
  return entry;
}

std::uint32_t ArchiveImage::append_directory(std::span<const dat::DatFileEntry> entries) {
  std::vector<std::uint32_t> order;
  // Pre-order offsets are not needed here, so they go to a discarded vector.
  return entries.empty() ? 0 : write_subtree(*this, entries, order);
}

void ArchiveImage::patch_u32(std::uint32_t offset, std::uint32_t value) {
  store_u32(bytes_, offset, value);
}

std::vector<std::uint8_t> ArchiveImage::finish() {
  // This must follow every append, because the header records the image's final length.
  header_.file_size = next_offset();
  const std::vector<std::uint8_t> header = encode_header(header_);
  std::memcpy(bytes_.data() + kHeaderOffset, header.data(), header.size());
  return bytes_;
}

WrittenArchive write_archive(std::vector<ArchiveFile> files, std::uint32_t block_size) {
  ArchiveImage image(block_size);

  // One file per id, the last given winning; data chains in id order.
  std::stable_sort(files.begin(), files.end(),
                   [](const ArchiveFile& a, const ArchiveFile& b) { return a.id < b.id; });
  std::vector<const ArchiveFile*> kept;  // the file of each entry
  std::vector<dat::DatFileEntry> entries;
  entries.reserve(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    // The stable sort keeps equal ids in their given order, so only the last of each run is kept.
    if (i + 1 < files.size() && files[i + 1].id == files[i].id) continue;
    const ArchiveFile& file = files[i];
    dat::DatFileEntry entry;
    entry.id = file.id;
    // A sharing file keeps the default entry, holding just its id, until the loop below.
    if (!file.shares_bytes_of) entry = image.append_file(file.id, file.bytes, file.compress);
    entry.timestamp = file.timestamp;
    entry.version = file.version;
    entries.push_back(entry);
    // `kept` points into `files`, which is not reordered after the sort, and kept[k] is the file
    // behind entries[k].
    kept.push_back(&file);
  }
  // Entries that name another file's bytes, once every file has its own.
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const std::optional<std::uint32_t> owner = kept[k]->shares_bytes_of;
    if (!owner) continue;
    // Entries are sorted with each id once, so a binary search finds the owner.
    const auto found =
        std::lower_bound(entries.begin(), entries.end(), *owner,
                         [](const dat::DatFileEntry& e, std::uint32_t id) { return e.id < id; });
    const auto index = static_cast<std::size_t>(found - entries.begin());
    // The entry is copied only from an owner that has its own bytes. A missing or sharing owner
    // leaves the entry as built above.
    if (found != entries.end() && found->id == *owner && !kept[index]->shares_bytes_of) {
      entries[k].offset = found->offset;
      entries[k].size = found->size;
      entries[k].bit_flags = found->bit_flags;
    }
  }

  WrittenArchive result;
  if (!entries.empty()) {
    // This is set before finish() encodes the header, and node_offsets collects the nodes in
    // pre-order.
    image.header().root_offset = write_subtree(image, entries, result.node_offsets);
  }
  result.bytes = image.finish();
  return result;
}

std::expected<void, dat::IoError> save_file(const std::filesystem::path& path,
                                            std::span<const std::uint8_t> bytes) {
  // A new file readable by all, writable by its owner, less the umask.
  auto saved = platform::write_file(path, std::as_bytes(bytes), std::filesystem::perms{0644});
  if (!saved) return std::unexpected(dat::IoError::from_system(saved.error()));
  return {};
}

}  // namespace ostrevane::write
