// What a directory entry names in its archive: the first block of its chain, the stored size and
// the flags. The format lets many entries name the same bytes; two ids whose entries are equal
// here fetch the same bytes and parse to the same record, so caches key their work by this and
// not by the id alone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dat/dat_database.h"

namespace ostrevane::bake {

struct StoredBytes {
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
  std::uint32_t bit_flags = 0;

  static StoredBytes of(const dat::DatFileEntry& entry) noexcept {
    return {entry.offset, entry.size, entry.bit_flags};
  }

  friend bool operator==(const StoredBytes&, const StoredBytes&) = default;
};

struct StoredBytesHash {
  std::size_t operator()(const StoredBytes& key) const noexcept {
    std::uint64_t h = (std::uint64_t{key.offset} << 32 | key.size) * 0x9E3779B97F4A7C15u;
    h ^= (h >> 29) ^ (std::uint64_t{key.bit_flags} * 0xBF58476D1CE4E5B9u);
    return static_cast<std::size_t>(h ^ (h >> 32));
  }
};

}  // namespace ostrevane::bake
