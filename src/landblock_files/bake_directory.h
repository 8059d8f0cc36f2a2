// Reading a bake directory, over the platform layer's calls: whether a path is a readable
// directory, the landblock files it lists, and regular files read in chunks. Everything in it is
// untrusted: every file is opened without blocking and refused unless it is a regular file, so
// that a FIFO or a device named like a landblock file cannot stall a reader, and reads are
// bounded by what the caller asks for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "dat/error.h"
#include "platform/file.h"

namespace ostrevane::landblock_files {

// Succeeds when `path` is a directory that can be listed.
[[nodiscard]] std::expected<void, dat::IoError> check_directory(const std::string& path);

// The landblocks whose file 0xXXYY.scenery.jsonl (upper-case digits) the directory lists, in id
// order; other entries are skipped without being kept, so memory holds at most one id per
// landblock whatever the directory's size.
[[nodiscard]] std::expected<std::vector<std::uint16_t>, dat::IoError> list_landblock_files(
    const std::string& directory);

// A regular file read from its start to its end, closed with the object.
class FileReader {
 public:
  // Fails with the operating system's error, or "not a regular file".
  [[nodiscard]] static std::expected<FileReader, dat::IoError> open(const std::string& path);

  // Reads up to `buffer.size()` bytes after those read so far; 0 at the end of the file.
  [[nodiscard]] std::expected<std::size_t, dat::IoError> read(std::span<char> buffer);

 private:
  explicit FileReader(platform::File file) noexcept : file_(std::move(file)) {}
  platform::File file_;
  std::uint64_t offset_ = 0;
};

// The first `limit` bytes of the file and whether that was all of it; nothing when no file
// exists at `path`. Reads at most limit + 1 bytes.
struct FilePrefix {
  std::string bytes;
  bool complete = false;
};
[[nodiscard]] std::expected<std::optional<FilePrefix>, dat::IoError> read_file_prefix(
    const std::string& path, std::size_t limit);

}  // namespace ostrevane::landblock_files
