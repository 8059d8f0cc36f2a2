// Fetching and parsing one record inside the bake, where a failure is not an error but a
// record skipped: the reason is kept as one line of text for the bake's summary.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <utility>

#include "bake/last_fetched.h"
#include "dat/byte_cursor.h"
#include "dat/dat_database.h"
#include "error_chain/error_chain.h"

namespace ostrevane::bake {

// One line saying why a record did not parse: the root failure, and the innermost field when
// the reader names one.
std::string parse_failure_reason(const dat::ParseError& error);

// `bytes` parsed from the first byte with Record::unpack, or the parse failure's reason.
template <class Record>
[[nodiscard]] std::expected<Record, std::string> parse_record(std::span<const std::uint8_t> bytes) {
  dat::ByteCursor cursor(bytes);
  auto record = Record::unpack(cursor);
  if (!record) return std::unexpected(parse_failure_reason(record.error()));
  return std::move(*record);
}

// The bytes of `entry`'s file parsed from the first byte with Record::unpack, or the reason it
// could not be: the archive error's text, or the parse failure.
template <class Record>
[[nodiscard]] std::expected<Record, std::string> fetch_entry(const dat::DatDatabase& archive,
                                                             const dat::DatFileEntry& entry) {
  auto bytes = archive.get_file(entry.id);
  if (!bytes) return std::unexpected(error_chain::display_prefixed_ids(bytes.error()));
  return parse_record<Record>(*bytes);
}

// The same, through `last`: bytes shared with the file fetched last are not fetched again.
template <class Record>
[[nodiscard]] std::expected<Record, std::string> fetch_entry(const dat::DatDatabase& archive,
                                                             const dat::DatFileEntry& entry,
                                                             LastFetched& last) {
  auto bytes = last.fetch(archive, entry);
  if (!bytes) return std::unexpected(error_chain::display_prefixed_ids(bytes.error()));
  return parse_record<Record>(*bytes);
}

// The same for file `id`, which may be missing from the archive.
template <class Record>
[[nodiscard]] std::expected<Record, std::string> fetch_record(const dat::DatDatabase& archive,
                                                              std::uint32_t id) {
  const dat::DatFileEntry* entry = archive.find(id);
  if (entry == nullptr)
    return std::unexpected(error_chain::display_prefixed_ids(dat::DatError::not_found(id)));
  return fetch_entry<Record>(archive, *entry);
}

}  // namespace ostrevane::bake
