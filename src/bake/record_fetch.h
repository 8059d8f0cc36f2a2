// Fetching and parsing one record inside the bake, where a failure is not an error but a
// record skipped: the reason is kept as one line of text for the bake's summary.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <utility>

#include "dat/byte_cursor.h"
#include "dat/dat_database.h"

namespace ostrevane::bake {

// One line saying why a record did not parse: the root failure, and the innermost field when
// the reader names one.
std::string parse_failure_reason(const dat::ParseError& error);

// The bytes of `entry`'s file parsed from the first byte with Record::unpack, or the reason it
// could not be: the archive error's text, or the parse failure.
template <class Record>
[[nodiscard]] std::expected<Record, std::string> fetch_entry(const dat::DatDatabase& archive,
                                                             const dat::DatFileEntry& entry) {
  auto bytes = archive.get_file(entry.id);
  if (!bytes) return std::unexpected(bytes.error().display());
  dat::ByteCursor cursor(*bytes);
  auto record = Record::unpack(cursor);
  if (!record) return std::unexpected(parse_failure_reason(record.error()));
  return std::move(*record);
}

// The same for file `id`, which may be missing from the archive.
template <class Record>
[[nodiscard]] std::expected<Record, std::string> fetch_record(const dat::DatDatabase& archive,
                                                              std::uint32_t id) {
  const dat::DatFileEntry* entry = archive.find(id);
  if (entry == nullptr) return std::unexpected(dat::DatError::not_found(id).display());
  return fetch_entry<Record>(archive, *entry);
}

}  // namespace ostrevane::bake
