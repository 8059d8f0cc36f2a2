// Two landblock files compared: each read whole into a buffer the comparer keeps for the next
// pair (hashed as it is read, and never beyond a cap on its size), byte for byte first, then,
// where the bytes differ, line by line: line N of one file against line N of the other. Memory
// holds the two files and the lines kept for the report; nothing grows with a file's number of
// lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dat/error.h"
#include "digest/sha256.h"
#include "landblock_files/bake_directory.h"

namespace ostrevane::diff {

using landblock_files::FileReader;

enum class Side : std::uint8_t { kA, kB };

// The most a landblock file may hold to be read: no bake writes one near this size (the largest
// of the full demo world holds about 40 KiB), and a file of a directory that is not a bake (a
// sparse file of many gigabytes, a link to an endless file of the system) is refused at this
// size instead of being read whole. The same bound as the map's.
inline constexpr std::size_t kMaxLandblockFileBytes = std::size_t{16} << 20;

// What a whole file holds: its lines (a last line without a line feed counts too) and, when
// asked for, the SHA-256 of its bytes.
struct FileFacts {
  std::uint64_t lines = 0;
  std::optional<digest::Sha256Digest> digest;
};

// One side's line where the files part, without its line feed.
struct SideLine {
  std::string text;         // at most kMaxPlacementLineLength + 1 bytes
  bool truncated = false;   // the line goes on beyond `text`
  bool terminated = false;  // it ends in a line feed (a file's last line may not)

  friend bool operator==(const SideLine&, const SideLine&) = default;
};

// Line N of both files, where they differ; nothing for a side whose file ends before it.
struct LinePair {
  std::uint64_t line = 0;  // 1-based
  std::optional<SideLine> a;
  std::optional<SideLine> b;
};

struct FileComparison {
  FileFacts a;
  FileFacts b;
  bool identical = false;
  // Where they part (not identical): the 1-based line of the first byte that differs, and each
  // side's line there; nothing for a side whose file ends before that line.
  std::uint64_t line = 0;
  std::optional<SideLine> line_a;
  std::optional<SideLine> line_b;
  // Every line number at which the two files' lines differ, counted; the first `keep_lines` of
  // them kept, in line order (the first of them is the one above).
  std::uint64_t differing_lines = 0;
  std::vector<LinePair> lines;
};

// A read that failed part way, or a file beyond the cap, and on which side.
struct ReadFailure {
  Side side = Side::kA;
  dat::IoError error;
  bool too_large = false;  // the file holds more than the cap; `error` says so
};

struct CompareLimits {
  std::size_t max_file_bytes = kMaxLandblockFileBytes;
  std::size_t keep_lines = 1;  // differing lines kept in FileComparison::lines
  // Called with every pair of differing lines, in line order, whether kept or not.
  std::function<void(const LinePair&)> on_differing_line;
};

// Compares pairs of files, keeping its two buffers from one pair to the next.
class FileComparer {
 public:
  // Reads both files to their ends (or to the cap), hashing the sides asked for.
  [[nodiscard]] std::expected<FileComparison, ReadFailure> compare(FileReader& a, FileReader& b,
                                                                   bool hash_a, bool hash_b,
                                                                   const CompareLimits& limits);
  // Reads one file to its end (or to the cap), counting its lines and hashing it.
  [[nodiscard]] std::expected<FileFacts, ReadFailure> scan(FileReader& file,
                                                           std::size_t max_file_bytes);

 private:
  std::string buffer_a_;
  std::string buffer_b_;
};

// One comparison with buffers of its own.
[[nodiscard]] std::expected<FileComparison, ReadFailure> compare_files(
    FileReader& a, FileReader& b, bool hash_a, bool hash_b, const CompareLimits& limits = {});

// Reads one file to its end, counting its lines and hashing it.
[[nodiscard]] std::expected<FileFacts, ReadFailure> scan_file(
    FileReader& file, std::size_t max_file_bytes = kMaxLandblockFileBytes);

}  // namespace ostrevane::diff
