// Two bake directories compared landblock by landblock, the result held as data: which
// landblocks one side lacks, which drifted and where, which files disagree with their manifest.
// The text and JSON reports render this value; nothing here prints.
//
// A bake directory holds 0xXXYY.scenery.jsonl files, with or without a manifest.tsv. With a
// manifest, a side's landblocks are its manifest's rows; without one (or with a malformed one),
// the landblock files the directory lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "diff/file_compare.h"
#include "error_chain/error_chain.h"

namespace ostrevane::diff {

struct CompareOptions {
  // Reads and hashes every landblock file a manifest lists, on both sides, and checks it against
  // its row. Otherwise files are read only where the two sides' rows differ (or a side has no
  // manifest), and those files are checked.
  bool verify = false;
};

struct SideSummary {
  std::string path;       // the directory as given
  bool manifest = false;  // its landblocks came from manifest.tsv
  std::string maths;      // the manifest's maths row; empty without a manifest
  std::size_t landblocks = 0;
};

// A manifest.tsv that could not be used; the side's landblocks are then its files.
struct ManifestProblem {
  Side side = Side::kA;
  std::string path;
  std::size_t line = 0;  // 1-based
  std::string message;
};

// A member whose text differs between the two lines.
struct MemberDifference {
  std::string member;  // its key: "x", "obj_id", ...
  std::string a;       // the value as written (the id without quotes)
  std::string b;
  // B − A, exact, in the values' own decimals; nothing for ids and non-finite floats.
  std::optional<std::string> b_minus_a;

  friend bool operator==(const MemberDifference&, const MemberDifference&) = default;
};

// A line that is not a placement line.
struct MalformedLine {
  Side side = Side::kA;
  std::string path;
  std::uint64_t line = 0;  // 1-based
  std::size_t column = 0;  // 1-based byte
  std::string message;
};

// The first line where two files differ.
struct LineDifference {
  std::uint64_t line = 0;     // 1-based
  std::optional<SideLine> a;  // nothing: that file ends before this line
  std::optional<SideLine> b;
  // When both lines are placement lines: the members that differ, in line order.
  std::vector<MemberDifference> members;
  std::vector<MalformedLine> malformed;
};

enum class Drift {
  kText,  // the files' bytes differ
  kBits,  // the files are equal but the manifests' bit digests differ: drift under six decimals
};

struct LandblockDifference {
  std::uint16_t id = 0;
  Drift drift = Drift::kText;
  std::uint64_t lines_a = 0;
  std::uint64_t lines_b = 0;
  std::optional<LineDifference> first_difference;  // text drift
  std::string bits_a;                              // bits drift: each manifest's bit digest
  std::string bits_b;
};

enum class FileProblemKind {
  kUnreadable,       // missing, not a regular file, or a read failed
  kEditedAfterBake,  // its SHA-256 or line count disagrees with its manifest row
};

struct FileProblem {
  std::uint16_t id = 0;
  Side side = Side::kA;
  std::string path;
  FileProblemKind kind = FileProblemKind::kUnreadable;
  std::string message;  // unreadable: the operating system's text
  // Edited after the bake: the row's figures and the file's.
  std::uint64_t manifest_lines = 0;
  std::uint64_t file_lines = 0;
  std::string manifest_sha256;
  std::string file_sha256;
};

struct DiffSummary {
  std::size_t compared = 0;  // landblocks on both sides
  std::size_t identical = 0;
  std::size_t drifted_text = 0;
  std::size_t drifted_bits = 0;
  std::size_t unreadable = 0;  // on both sides, but a file could not be read
  std::size_t only_in_a = 0;
  std::size_t only_in_b = 0;
  std::size_t file_problems = 0;
  std::size_t manifest_problems = 0;

  std::size_t drifted() const { return drifted_text + drifted_bits; }
  std::size_t missing() const { return only_in_a + only_in_b; }

  friend bool operator==(const DiffSummary&, const DiffSummary&) = default;
};

struct BakeDiff {
  SideSummary a;
  SideSummary b;
  std::vector<std::uint16_t> only_in_a;  // id order
  std::vector<std::uint16_t> only_in_b;
  std::vector<LandblockDifference> drifted;  // id order
  std::vector<FileProblem> file_problems;    // id order, A before B
  std::vector<ManifestProblem> manifest_problems;
  DiffSummary summary;

  // Both sides have manifests made with different maths. Information only: not a difference.
  bool maths_differ() const;
  // No landblock missing, drifted or unreadable, and no problem with a file or manifest.
  bool identical() const;
};

// Compares the bake directories `a` and `b`. Fails, naming the path, when either is not a
// directory that can be listed or its manifest.tsv exists but cannot be read; everything inside
// the directories (malformed manifests and lines, missing or unreadable files) is a finding.
[[nodiscard]] std::expected<BakeDiff, error_chain::ErrorChain> diff_bakes(
    const std::string& a, const std::string& b, const CompareOptions& options = {});

// "A" or "B".
const char* side_name(Side side);

}  // namespace ostrevane::diff
