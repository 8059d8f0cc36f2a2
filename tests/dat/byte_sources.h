// Byte sources for the archive tests: one that counts the reads it serves, one that fails reads
// touching chosen bytes, and the plain block-by-block chain walk that ChainReader must match.
#pragma once

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <expected>
#include <memory>
#include <set>
#include <span>
#include <vector>

#include "dat/byte_source.h"
#include "dat/error.h"

namespace ostrevane::dat::test {

// Bytes in memory whose reads fail with EIO when they touch one of the `bad` offsets that lie
// before the end; past the end they fail with the short read, as a file's would.
class FaultySource : public ByteSource {
 public:
  explicit FaultySource(std::vector<std::uint8_t> bytes, std::set<std::uint64_t> bad = {})
      : bytes_(std::move(bytes)), bad_(std::move(bad)) {}

  std::expected<void, IoError> read_exact_at(std::uint64_t offset,
                                             std::span<std::uint8_t> out) const override {
    const std::uint64_t end = offset + out.size();
    const std::uint64_t present = std::min<std::uint64_t>(end, bytes_.size());
    if (auto it = bad_.lower_bound(offset); it != bad_.end() && *it < present) {
      return std::unexpected(IoError::from_errno(EIO));
    }
    return MemorySource(bytes_).read_exact_at(offset, out);
  }
  std::expected<std::uint64_t, IoError> length() const override { return bytes_.size(); }

 private:
  std::vector<std::uint8_t> bytes_;
  std::set<std::uint64_t> bad_;
};

// Counts the reads another source serves, and the bytes asked for; may be read from several
// threads.
class CountingSource : public ByteSource {
 public:
  explicit CountingSource(std::shared_ptr<const ByteSource> inner) : inner_(std::move(inner)) {}

  std::expected<void, IoError> read_exact_at(std::uint64_t offset,
                                             std::span<std::uint8_t> out) const override {
    reads_.fetch_add(1, std::memory_order_relaxed);
    bytes_.fetch_add(out.size(), std::memory_order_relaxed);
    return inner_->read_exact_at(offset, out);
  }
  std::expected<std::uint64_t, IoError> length() const override { return inner_->length(); }

  std::uint64_t reads() const noexcept { return reads_.load(); }
  std::uint64_t bytes() const noexcept { return bytes_.load(); }
  void reset() noexcept {
    reads_ = 0;
    bytes_ = 0;
  }

 private:
  std::shared_ptr<const ByteSource> inner_;
  mutable std::atomic<std::uint64_t> reads_{0};
  mutable std::atomic<std::uint64_t> bytes_{0};
};

// The plain walk: for each block a read of its pointer and a read of its payload (the next
// block_size - 4 bytes still missing, or all of them where the pointer is 0), stopping as soon as
// `size` bytes are gathered.
inline std::expected<std::vector<std::uint8_t>, IoError> plain_chain_read(const ByteSource& source,
                                                                          std::uint32_t block_size,
                                                                          std::uint32_t first,
                                                                          std::size_t size) {
  std::vector<std::uint8_t> out(size);
  std::size_t done = 0;
  std::uint32_t block = first;
  while (done < size) {
    std::uint8_t pointer[4];
    if (auto r = source.read_exact_at(block, pointer); !r) return std::unexpected(r.error());
    std::uint32_t next = 0;
    std::memcpy(&next, pointer, 4);
    const std::size_t n =
        next == 0 ? size - done : std::min<std::size_t>(block_size - 4, size - done);
    const std::uint32_t data = block + 4;
    if (auto r = source.read_exact_at(data, std::span(out).subspan(done, n)); !r) {
      return std::unexpected(r.error());
    }
    done += n;
    block = next;
  }
  return out;
}

}  // namespace ostrevane::dat::test
