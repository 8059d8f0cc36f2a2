// One opened archive: its header, an index of its directory, and reads of file data.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "dat/byte_source.h"
#include "dat/error.h"
#include "dat/field_reader.h"
#include "dat/trivial_array.h"

namespace ostrevane::dat {

// The 80-byte header at byte 320 of an archive. No field is validated.
struct DatHeader {
  static constexpr std::uint64_t kOffset = 320;

  std::uint32_t magic = 0;
  OSTREVANE_FIELD_LINE(magic, 23);
  std::uint32_t block_size = 0;
  OSTREVANE_FIELD_LINE(block_size, 24);
  std::uint32_t file_size = 0;
  OSTREVANE_FIELD_LINE(file_size, 25);
  std::uint32_t dataset = 0;
  OSTREVANE_FIELD_LINE(dataset, 26);
  std::uint32_t subset = 0;
  OSTREVANE_FIELD_LINE(subset, 27);
  std::uint32_t free_head = 0;
  OSTREVANE_FIELD_LINE(free_head, 28);
  std::uint32_t free_tail = 0;
  OSTREVANE_FIELD_LINE(free_tail, 29);
  std::uint32_t free_count = 0;
  OSTREVANE_FIELD_LINE(free_count, 30);
  std::uint32_t root_offset = 0;
  OSTREVANE_FIELD_LINE(root_offset, 31);
  std::uint32_t new_lru = 0;
  OSTREVANE_FIELD_LINE(new_lru, 32);
  std::uint32_t old_lru = 0;
  OSTREVANE_FIELD_LINE(old_lru, 33);
  std::uint32_t use_lru = 0;
  OSTREVANE_FIELD_LINE(use_lru, 34);
  std::uint32_t master_map_id = 0;
  OSTREVANE_FIELD_LINE(master_map_id, 35);
  std::uint32_t engine_version = 0;
  OSTREVANE_FIELD_LINE(engine_version, 36);
  std::uint32_t game_version = 0;
  OSTREVANE_FIELD_LINE(game_version, 37);
  std::array<std::uint8_t, 16> version_string{};
  OSTREVANE_FIELD_LINE(version_string, 38);
  std::uint32_t version_minor = 0;
  OSTREVANE_FIELD_LINE(version_minor, 39);

  friend bool operator==(const DatHeader&, const DatHeader&) = default;
};

// One directory entry, 24 bytes on disk.
struct DatFileEntry {
  std::uint32_t bit_flags = 0;
  OSTREVANE_FIELD_LINE(bit_flags, 46);  // bit 0: compressed
  std::uint32_t id = 0;
  OSTREVANE_FIELD_LINE(id, 47);
  std::uint32_t offset = 0;
  OSTREVANE_FIELD_LINE(offset, 48);  // first block of the data chain
  std::uint32_t size = 0;
  OSTREVANE_FIELD_LINE(size, 49);  // stored bytes
  std::uint32_t timestamp = 0;
  OSTREVANE_FIELD_LINE(timestamp, 50);
  std::uint32_t version = 0;
  OSTREVANE_FIELD_LINE(version, 51);

  bool compressed() const noexcept { return (bit_flags & 1) != 0; }

  friend bool operator==(const DatFileEntry&, const DatFileEntry&) = default;
};

// One opened archive. Every read goes through its ByteSource: a file it owns, bytes in memory,
// or any other source given to it.
//
// Threads: the const operations (header, find, entries, read_file_data, get_file) may be called
// from several threads at once on one database. Reads keep all their state on the calling
// thread, the index never changes after opening, and the sources read with positioned reads
// only. Moving or destroying the database while another thread uses it is not allowed.
class DatDatabase {
 public:
  // Opens the archive at `path` (used exactly as passed), reads the header and the whole
  // directory into the index. Fails with PathError when the file cannot be opened, Io when its
  // position cannot be moved to the header, BinRead when the header or a directory entry is cut
  // short, Io when a directory block cannot be read, and Corruption for a block size of 4 or
  // less and for a directory that reaches a node twice, runs deeper than any real tree or holds
  // more nodes than the archive has room for.
  [[nodiscard]] static std::expected<DatDatabase, DatError> open(const std::filesystem::path& path);

  // Opens an archive held in memory, with the same results and errors as opening a file holding
  // those bytes (there is no file to open or position). The bytes are borrowed: they must stay
  // unchanged and outlive the database.
  [[nodiscard]] static std::expected<DatDatabase, DatError> open_memory(
      std::span<const std::uint8_t> bytes);

  // Opens an archive read from `source` (not null), which the database keeps: the header is read
  // at byte 320, then the length and the directory, with the errors of open once the file is
  // open and positioned.
  [[nodiscard]] static std::expected<DatDatabase, DatError> open_source(
      std::unique_ptr<ByteSource> source);

  DatDatabase(DatDatabase&& other) noexcept;
  DatDatabase& operator=(DatDatabase&& other) noexcept;
  DatDatabase(const DatDatabase&) = delete;
  DatDatabase& operator=(const DatDatabase&) = delete;
  ~DatDatabase();

  const DatHeader& header() const noexcept { return header_; }

  // The entry of `id`, or null. Where the directory lists an id more than once, the entry met
  // last in the pre-order walk.
  const DatFileEntry* find(std::uint32_t id) const noexcept;
  // Every indexed entry, sorted by id.
  std::span<const DatFileEntry> entries() const noexcept { return entries_.span(); }

  // Gathers `size` bytes from the block chain starting at `offset`. Io on a short or failed read;
  // a size beyond the archive's length is refused as a short read before anything is read or
  // allocated. Corruption when the block size leaves no room for data. The chain is read with as
  // few reads as its layout allows (ChainReader), with the bytes and errors of reading it block
  // by block.
  [[nodiscard]] std::expected<std::vector<std::uint8_t>, DatError> read_file_data(
      std::uint32_t offset, std::uint32_t size) const;
  // The bytes of file `id`, decompressed when its entry is flagged. NotFound or Io. Nothing is
  // cached: every call reads the archive again.
  [[nodiscard]] std::expected<std::vector<std::uint8_t>, DatError> get_file(std::uint32_t id) const;

 private:
  DatDatabase(std::unique_ptr<ByteSource> source, std::uint64_t length, DatHeader header);

  // Reads the header at `header_start`, then the length and the directory.
  [[nodiscard]] static std::expected<DatDatabase, DatError> open_at(
      std::unique_ptr<ByteSource> source, std::uint64_t header_start);

  // The state of the directory walk of open.
  struct Walk;
  [[nodiscard]] std::expected<void, DatError> read_node(Walk& walk,
                                                        std::uint32_t node_offset) const;
  // Checks that `size` bytes can be gathered at all: a block with room for data, and no more
  // bytes than the archive holds.
  [[nodiscard]] std::expected<void, DatError> check_chain_size(std::uint64_t size) const;

  std::unique_ptr<ByteSource> source_;
  std::uint64_t length_ = 0;
  DatHeader header_;
  TrivialArray<DatFileEntry> entries_;  // sorted by id, one entry per id
};

}  // namespace ostrevane::dat
