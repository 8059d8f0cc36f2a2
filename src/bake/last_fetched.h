// The bytes of the file fetched last, kept for the next fetch of the same stored bytes. Many ids
// of an archive may name one stored blob; a compressed one would otherwise be decompressed again
// for every id, so that the cost of a bake followed its ids rather than its stored bytes. One is
// kept per kind of record a cache fetches (landblock terrain, landblock info), so that the kinds
// do not push each other out; it lives in the bake's caches, never in the archive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "bake/stored_bytes.h"
#include "dat/dat_database.h"

namespace ostrevane::bake {

class LastFetched {
 public:
  // The bytes of `entry`'s file: those kept when `entry` names the same stored bytes as the file
  // fetched last through here (from the same archive), otherwise fetched from `archive` and kept
  // in their place. A failed fetch keeps nothing. The span stays valid until the next call.
  [[nodiscard]] std::expected<std::span<const std::uint8_t>, dat::DatError> fetch(
      const dat::DatDatabase& archive, const dat::DatFileEntry& entry);

  // How many fetches went to the archive rather than to the bytes kept.
  std::size_t archive_fetches() const noexcept { return archive_fetches_; }

 private:
  const dat::DatDatabase* archive_ = nullptr;
  std::optional<StoredBytes> stored_;
  std::vector<std::uint8_t> bytes_;
  std::size_t archive_fetches_ = 0;
};

}  // namespace ostrevane::bake
