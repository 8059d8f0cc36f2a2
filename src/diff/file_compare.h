// Two landblock files compared as streams, in chunks: byte for byte first, lines only where the
// bytes differ. Memory holds two chunk buffers and, for each side, the one line where the files
// part; never a whole file.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "dat/error.h"
#include "digest/sha256.h"
#include "landblock_files/bake_directory.h"

namespace ostrevane::diff {

using landblock_files::FileReader;

enum class Side : std::uint8_t { kA, kB };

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

struct FileComparison {
  FileFacts a;
  FileFacts b;
  bool identical = false;
  // Where they part (not identical): the 1-based line of the first byte that differs, and each
  // side's line there; nothing for a side whose file ends before that line.
  std::uint64_t line = 0;
  std::optional<SideLine> line_a;
  std::optional<SideLine> line_b;
};

// A read that failed part way, and on which side.
struct ReadFailure {
  Side side = Side::kA;
  dat::IoError error;
};

// Reads both files to their ends, hashing the sides asked for.
[[nodiscard]] std::expected<FileComparison, ReadFailure> compare_files(FileReader& a, FileReader& b,
                                                                       bool hash_a, bool hash_b);

// Reads one file to its end, counting its lines and hashing it.
[[nodiscard]] std::expected<FileFacts, dat::IoError> scan_file(FileReader& file);

}  // namespace ostrevane::diff
