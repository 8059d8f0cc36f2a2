/*
 * Reads a bake directory through the platform layer, turning each system error into an IoError.
 * Listing records landblock file names in a 65,536-bit set and returns the ids in ascending order.
 * FileReader opens only regular files and reads forward with positioned reads, keeping its own
 * offset. read_file_prefix drives it in chunks to collect at most limit bytes and report whether
 * the file ended within them.
 */
#include "landblock_files/bake_directory.h"

#include <bitset>
#include <cerrno>
#include <string_view>
#include <utility>

#include "landblock_files/landblock_file.h"
#include "platform/file_system.h"

namespace ostrevane::landblock_files {

std::expected<void, dat::IoError> check_directory(const std::string& path) {
  auto checked = platform::check_directory(platform::path_from_utf8(path));
  if (!checked) return std::unexpected(dat::IoError::from_system(checked.error()));
  return {};
}

std::expected<std::vector<std::uint16_t>, dat::IoError> list_landblock_files(
    const std::string& path) {
  // One bit per possible landblock: the listing's size does not depend on the directory's.
  std::bitset<0x10000> present;
  auto listed =
      platform::list_directory(platform::path_from_utf8(path), [&](std::string_view name) {
        // Names that do not parse are dropped. A repeated id just sets the same bit again, so the
        // result never holds duplicates.
        if (const auto id = landblock_of_file_name(name)) present.set(*id);
      });
  if (!listed) return std::unexpected(dat::IoError::from_system(listed.error()));
  std::vector<std::uint16_t> ids;
  ids.reserve(present.count());
  // Scanning the set yields ascending ids: files for 0x0A01 and 0x0102 give [0x0102, 0x0A01].
  for (std::size_t id = 0; id < present.size(); ++id) {
    if (present.test(id)) ids.push_back(static_cast<std::uint16_t>(id));
  }
  return ids;
}

std::expected<FileReader, dat::IoError> FileReader::open(const std::string& path) {
  // Never waits: opening a FIFO without a writer would otherwise wait for one.
  auto file = platform::File::open_regular(platform::path_from_utf8(path));
  if (!file) return std::unexpected(dat::IoError::from_system(file.error()));
  return FileReader(std::move(*file));
}

std::expected<std::size_t, dat::IoError> FileReader::read(std::span<char> buffer) {
  // A regular file: a positioned read is the next read.
  auto got = file_.read_some_at(
      offset_, std::span(reinterpret_cast<std::uint8_t*>(buffer.data()), buffer.size()));
  if (!got) return std::unexpected(dat::IoError::from_system(got.error()));
  // offset_ advances by what arrived, so a short read resumes where it stopped. A result of 0
  // means end of file.
  offset_ += *got;
  return *got;
}

std::expected<std::optional<FilePrefix>, dat::IoError> read_file_prefix(const std::string& path,
                                                                        std::size_t limit) {
  auto reader = FileReader::open(path);
  if (!reader) {
    // A missing file (ENOENT) is not an error and yields an empty optional. Any other open failure
    // is returned.
    if (reader.error().os_code() == ENOENT) return std::nullopt;
    return std::unexpected(std::move(reader).error());
  }
  FilePrefix prefix;
  // Grows with the bytes that arrive, never beyond limit + 1.
  constexpr std::size_t kChunk = 64 * 1024;
  // One byte past the limit tells a full file from a longer one. With limit 10, a 10-byte file
  // reads 10, then 0, and ends complete. An 11-byte file reaches 11 bytes, leaves the loop and is
  // incomplete.
  while (prefix.bytes.size() <= limit) {
    const std::size_t had = prefix.bytes.size();
    const std::size_t want = std::min(kChunk, limit + 1 - had);
    // The buffer is enlarged before each read and trimmed to what arrived, so its size always
    // equals the bytes read so far.
    prefix.bytes.resize(had + want);
    auto got = reader->read(std::span<char>(prefix.bytes.data() + had, want));
    if (!got) return std::unexpected(std::move(got).error());
    prefix.bytes.resize(had + *got);
    if (*got == 0) break;
  }
  prefix.complete = prefix.bytes.size() <= limit;
  // The extra byte only showed there was more. It is cut off so that bytes holds exactly limit
  // bytes.
  if (!prefix.complete) prefix.bytes.resize(limit);
  return prefix;
}

}  // namespace ostrevane::landblock_files
