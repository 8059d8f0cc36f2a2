/*
 * Serves a file's bytes from the copy kept by the last fetch when both archive and stored bytes
 * match, otherwise fetches them and keeps them.
 */
#include "bake/last_fetched.h"

#include <utility>

namespace ostrevane::bake {

std::expected<std::span<const std::uint8_t>, dat::DatError> LastFetched::fetch(
    const dat::DatDatabase& archive, const dat::DatFileEntry& entry) {
  const StoredBytes stored = StoredBytes::of(entry);
  if (archive_ == &archive && stored_ == stored) return std::span<const std::uint8_t>(bytes_);
  // Cleared before fetching, so a failed fetch leaves nothing that a later call could match.
  stored_.reset();
  bytes_.clear();
  ++archive_fetches_;
  auto bytes = archive.get_file(entry.id);
  if (!bytes) return std::unexpected(std::move(bytes).error());
  archive_ = &archive;
  stored_ = stored;
  bytes_ = std::move(*bytes);
  return std::span<const std::uint8_t>(bytes_);
}

}  // namespace ostrevane::bake
