#include "dat/internal/chain_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace ostrevane::dat {

namespace {

// Fills out[end, out.size()) with the bytes from `from` on repeated, as the chain delivers them
// once it is back at the block that delivered byte `from`: out[p] = out[p - (end - from)]. The
// copies double, so the whole fill takes a handful of them.
void repeat(std::span<std::uint8_t> out, std::size_t from, std::size_t end) {
  while (end < out.size()) {
    // [from, end) spans whole periods, so its copy continues the pattern at `end`.
    const std::size_t chunk = std::min(end - from, out.size() - end);
    std::memcpy(out.data() + end, out.data() + from, chunk);
    end += chunk;
  }
}

}  // namespace

struct ChainReader::Walk {
  // As of the block being loaded: the bytes still to gather, and the stretch of the source the
  // blocks met before it cover.
  std::size_t remaining = 0;
  std::uint64_t met_low = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t met_high = 0;
  std::uint64_t reads = 0;  // reads of the source so far
  bool first = true;        // no block read yet
  bool following = false;   // the current block follows the one before it
  bool plain = false;       // reading ahead failed: plain reads from here on
  bool stretch = false;     // the window holds the whole stretch the chain has covered
  bool no_stretch = false;  // the stretch grew too wide to hold
  std::size_t last_load = 0;
};

ChainReader::ChainReader(const ByteSource& source, std::uint32_t block_size,
                         std::uint64_t source_length, Limits limits) noexcept
    : source_(source),
      block_size_(block_size),
      payload_(block_size - 4),
      source_length_(source_length),
      limits_(limits) {}

std::expected<void, IoError> ChainReader::read_source(Walk& walk, std::uint64_t offset,
                                                      std::span<std::uint8_t> out) const {
  ++walk.reads;
  return source_.read_exact_at(offset, out);
}

std::uint8_t* ChainReader::window_storage(std::size_t size, std::size_t keep, std::size_t shift) {
  if (size <= inline_window_.size() && window_ == inline_window_.data()) {
    std::memmove(window_ + shift, window_, keep);
    return window_;
  }
  if (window_ == heap_window_.get() && size <= heap_capacity_) {
    std::memmove(window_ + shift, window_, keep);
    return window_;
  }
  if (size > heap_capacity_) {
    // Twice the size asked for, so that a stretch that keeps growing reallocates rarely; never
    // more than the source holds or the widest stretch.
    const std::size_t capacity = static_cast<std::size_t>(std::max<std::uint64_t>(
        size, std::min({2 * std::uint64_t{size}, source_length_, limits_.max_stretch})));
    auto bigger = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
    if (keep != 0) std::memcpy(bigger.get() + shift, window_, keep);
    heap_window_ = std::move(bigger);
    heap_capacity_ = capacity;
  } else {
    // The inline window moves to the heap storage.
    if (keep != 0) std::memcpy(heap_window_.get() + shift, window_, keep);
  }
  window_ = heap_window_.get();
  return window_;
}

void ChainReader::cover(Walk& walk, std::uint64_t lo, std::uint64_t hi) {
  const auto size = static_cast<std::size_t>(hi - lo);
  const std::uint64_t old_start = window_start_;
  const std::uint64_t old_end = window_start_ + window_size_;
  const bool keeps = window_size_ != 0 && lo <= old_start && old_end <= hi;
  std::uint8_t* storage =
      keeps ? window_storage(size, window_size_, static_cast<std::size_t>(old_start - lo))
            : window_storage(size, 0, 0);
  window_size_ = 0;
  auto part = [&](std::uint64_t from, std::uint64_t to) {
    return from == to ||
           read_source(walk, from, {storage + (from - lo), static_cast<std::size_t>(to - from)})
               .has_value();
  };
  if (keeps ? part(lo, old_start) && part(old_end, hi) : part(lo, hi)) {
    window_start_ = lo;
    window_size_ = size;
    walk.last_load = size;
  } else {
    walk.plain = true;
  }
}

void ChainReader::load(Walk& walk, std::uint32_t block) {
  if (walk.plain) return;
  const std::uint64_t at = block;
  // Past the end there is nothing to read ahead: the plain read meets the end on its own.
  if (at > source_length_ || source_length_ - at < 4) return;

  // Whole stretch: once the reads cost more than reading everything the chain has covered,
  // read that at once; as the chain leaves it, grow it at least twice over toward the block.
  if (!walk.no_stretch) {
    std::uint64_t lo = std::min(walk.met_low, at);
    std::uint64_t hi = std::min(std::max(walk.met_high, at + block_size_), source_length_);
    if (walk.stretch || walk.reads * limits_.read_weight >= hi - lo) {
      const std::uint64_t doubled = 2 * std::uint64_t{window_size_};
      if (walk.stretch) {
        lo = std::min(lo, window_start_);
        hi = std::max<std::uint64_t>(hi, window_start_ + window_size_);
      }
      if (walk.stretch && hi - lo < doubled) {
        if (at < window_start_) {
          lo = hi > doubled ? hi - doubled : 0;
        } else {
          hi = std::min(lo + doubled, source_length_);
        }
      }
      if (hi - lo <= limits_.max_stretch) {
        walk.stretch = true;
        cover(walk, lo, hi);
        return;
      }
      walk.stretch = false;
      walk.no_stretch = true;
    }
  }

  // Read ahead, never past what the chain still wants if its blocks follow one another: a first
  // guess at the first block, twice the last read while the blocks follow one another, a little
  // after a jump; always the whole block.
  const std::uint64_t remaining = walk.remaining;
  const std::uint64_t blocks = (remaining + payload_ - 1) / payload_;
  const std::uint64_t wanted = 4 * blocks + remaining;
  const std::uint64_t whole_block = 4 + std::min<std::uint64_t>(payload_, remaining);
  std::uint64_t ahead = walk.first       ? limits_.first_read_ahead
                        : walk.following ? 2 * std::uint64_t{walk.last_load}
                                         : limits_.jump_read_ahead;
  ahead = std::min<std::uint64_t>({std::max(ahead, whole_block), wanted, limits_.max_read_ahead});
  cover(walk, at, std::min(at + ahead, source_length_));
}

std::expected<void, IoError> ChainReader::read(std::uint32_t first, std::span<std::uint8_t> out) {
  Walk walk;
  window_size_ = 0;
  std::size_t remaining = out.size();
  std::size_t written = 0;
  std::uint32_t block = first;
  std::uint32_t previous = 0;
  std::uint64_t met_low = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t met_high = 0;
  // The block the chain is compared with, where it was met, and when it is saved anew.
  std::uint32_t saved = first;
  std::uint64_t saved_index = 0;
  std::uint64_t next_save = 1;
  for (std::uint64_t index = 0; remaining > 0; ++index) {
    // Back at the saved block: every block since delivered a whole payload, and the chain repeats
    // them from here on. (Only the first block can be at 0: a pointer of 0 ends the chain.)
    if (index != 0 && block == saved) {
      repeat(out, static_cast<std::size_t>(saved_index * payload_), written);
      return {};
    }
    if (index - saved_index == next_save) {
      saved = block;
      saved_index = index;
      next_save *= 2;
    }

    std::uint32_t next = 0;
    if (!window_holds(block, sizeof next)) {
      walk.remaining = remaining;
      walk.met_low = met_low;
      walk.met_high = met_high;
      walk.following = index != 0 && block == std::uint64_t{previous} + block_size_;
      load(walk, block);
      walk.first = false;
    }
    if (window_holds(block, sizeof next)) {
      std::memcpy(&next, window_at(block), sizeof next);
    } else {
      std::uint8_t pointer[sizeof next];
      if (auto r = read_source(walk, block, pointer); !r) return r;
      std::memcpy(&next, pointer, sizeof next);
    }

    // The payload offset is 32-bit, as every offset of the archive. The last block delivers
    // everything still missing in one run, whatever its size.
    const std::uint32_t data = block + 4;
    const std::size_t n = next == 0 ? remaining : std::min<std::size_t>(payload_, remaining);
    if (window_holds(data, n)) {
      const std::uint8_t* from = window_at(data);
      std::uint8_t* to = out.data() + written;
      // Tiny payloads byte by byte: a call per block would cost more than the copy.
      if (n <= 8) {
        for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
      } else {
        std::memcpy(to, from, n);
      }
    } else if (auto r = read_source(walk, data, out.subspan(written, n)); !r) {
      return r;
    }
    written += n;
    remaining -= n;
    met_low = std::min<std::uint64_t>(met_low, block);
    met_high = std::max(met_high, std::uint64_t{block} + block_size_);
    previous = block;
    block = next;
  }
  return {};
}

}  // namespace ostrevane::dat
