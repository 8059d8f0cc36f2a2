// Gathering the bytes of a block chain with as few reads as its layout allows.
//
// A chain is a sequence of blocks of `block_size` bytes, each a u32 offset of the next block
// (0 in the last) and then its payload. Read plainly, block by block, each block costs a read of
// its pointer and a read of its payload (at the block's offset + 4, in 32-bit arithmetic): the
// payload is the next block_size - 4 bytes still missing, or, when the pointer is 0, all the
// bytes still missing in one run; the walk stops as soon as every byte is gathered, so the
// pointer of the block that completes the data is read but not followed. The end of the data
// inside any of these reads fails with "failed to fill whole buffer".
//
// ChainReader gives exactly the bytes and the errors of that plain walk, with fewer reads:
// - It reads ahead into a window and serves pointers and payloads from it while the chain stays
//   inside: a chain whose blocks follow one another costs one read (up to 1 MiB a read, see
//   Limits), whatever its number of blocks. Reads ahead stop at the end of the source, and a
//   failed one falls back to the plain reads, so that they never add nor hide an error.
// - A chain that comes back to a block it has met repeats itself from there on, each block
//   delivering its whole payload again. The walk notices: each block is compared with one saved
//   block, saved anew after 1, 2, 4, 8, ... steps, which meets the loop within about twice the
//   walk so far plus one lap. Meanwhile it steps in memory; then it copies the rest from the
//   bytes already gathered, with no further reads.
// - A chain that jumps about has its reads counted: once they have cost more than reading the
//   whole stretch of the source its blocks cover, that stretch is read at once (doubling as the
//   chain leaves it) and the walk goes on in memory.
//
// Memory: the window holds at most the largest read ahead (1 MiB), or, while walking a stretch,
// the widest stretch (64 MiB); never more than the source.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>

#include "dat/byte_source.h"
#include "dat/error.h"

namespace ostrevane::dat {

// How far a ChainReader reads ahead. The defaults suit archives on disk and in memory; tests
// shrink them to walk every path with small sources.
struct ChainReadLimits {
  // What the first block reads ahead; while the blocks follow one another, each read ahead is
  // twice the one before, up to max_read_ahead.
  std::size_t first_read_ahead = std::size_t{16} << 10;
  std::size_t max_read_ahead = std::size_t{1} << 20;
  // What a jump of the chain reads ahead, before the chain shows where it goes.
  std::size_t jump_read_ahead = 4096;
  // One read weighs as much as copying this many bytes, in the choice to read a whole stretch.
  std::uint64_t read_weight = 4096;
  // The widest stretch read at once; a chain spread wider goes on with windows.
  std::uint64_t max_stretch = std::uint64_t{64} << 20;
};

class ChainReader {
 public:
  using Limits = ChainReadLimits;

  // Reads chains of `source`, which holds `source_length` bytes, in blocks of `block_size`
  // bytes, which must exceed 4. The reader keeps its scratch memory between chains; one reader
  // serves one thread.
  ChainReader(const ByteSource& source, std::uint32_t block_size, std::uint64_t source_length,
              Limits limits = {}) noexcept;
  // The window may point into the reader itself.
  ChainReader(const ChainReader&) = delete;
  ChainReader& operator=(const ChainReader&) = delete;

  // Gathers out.size() bytes (at most 2^32 - 1) from the chain whose first block is at `first`,
  // as the plain walk does: the same bytes, or the error of the plain walk's first failing read.
  [[nodiscard]] std::expected<void, IoError> read(std::uint32_t first, std::span<std::uint8_t> out);

 private:
  // Whether the window holds the `count` bytes at `offset`.
  bool window_holds(std::uint64_t offset, std::size_t count) const noexcept {
    return offset >= window_start_ && offset - window_start_ <= window_size_ &&
           count <= window_size_ - (offset - window_start_);
  }
  const std::uint8_t* window_at(std::uint64_t offset) const noexcept {
    return window_ + (offset - window_start_);
  }

  // The state of one chain's walk.
  struct Walk;
  // Tries to bring the pointer of the block at `block` into the window, reading ahead as far as
  // the walk so far suggests; leaves it out when reading ahead is off or fails.
  void load(Walk& walk, std::uint32_t block);
  // Makes the window hold the source's bytes [lo, hi), reading only what it lacks when it holds
  // part of that stretch already. A failed read empties the window and turns reading ahead off
  // for the rest of the walk, which goes on with the plain reads.
  void cover(Walk& walk, std::uint64_t lo, std::uint64_t hi);
  // Storage for a window of `size` bytes whose first `keep` bytes are the current window's,
  // moved `shift` bytes on.
  std::uint8_t* window_storage(std::size_t size, std::size_t keep, std::size_t shift);
  [[nodiscard]] std::expected<void, IoError> read_source(Walk& walk, std::uint64_t offset,
                                                         std::span<std::uint8_t> out) const;

  const ByteSource& source_;
  std::uint32_t block_size_;
  std::uint32_t payload_;
  std::uint64_t source_length_;
  Limits limits_;

  // The window: source bytes [window_start_, window_start_ + window_size_), in the inline
  // storage while they fit, on the heap beyond.
  std::array<std::uint8_t, 4096> inline_window_;
  std::unique_ptr<std::uint8_t[]> heap_window_;
  std::size_t heap_capacity_ = 0;
  std::uint8_t* window_ = inline_window_.data();
  std::uint64_t window_start_ = 0;
  std::size_t window_size_ = 0;
};

}  // namespace ostrevane::dat
