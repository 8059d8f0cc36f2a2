// Two bake directories compared landblock by landblock, the result held as data: which
// landblocks one side lacks, which drifted and where, which files disagree with their manifest.
// The text and JSON reports render this value; nothing here prints.
//
// A bake directory holds 0xXXYY.scenery.jsonl files and a manifest.tsv, written last: with a
// manifest, a side's landblocks are its manifest's rows. Without one, the landblock files the
// directory lists: those of a run1 or run2 directory of the determinism tool (which writes no
// manifest), or of a bake that was interrupted or is still running, which is never identical to
// anything. With a malformed manifest, likewise its files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "area/area.h"
#include "diff/file_compare.h"
#include "diff/provenance.h"
#include "error_chain/error_chain.h"

namespace ostrevane::diff {

struct CompareOptions {
  // Landblocks whose two manifest rows agree are called identical without reading their files
  // ("identical by manifest"); files are read only where the rows differ (or a side has no
  // manifest). Otherwise every landblock file is read, and each is hashed and checked against
  // its manifest row, before two landblocks are called identical.
  bool trust_manifests = false;
  // Only the landblocks of this rectangle are compared.
  std::optional<area::Rectangle> area;
  // Differing lines kept for the report, over all landblocks; every one is counted.
  std::size_t max_lines = 20;
  std::size_t max_file_bytes = kMaxLandblockFileBytes;
};

enum class SideKind {
  kBake,              // its landblocks came from manifest.tsv
  kDeterminismRun,    // a run1 or run2 of the determinism tool: its files, no manifest
  kIncomplete,        // no manifest.tsv: a bake interrupted or still running; its files
  kMalformedManifest  // a manifest.tsv that could not be used; its files
};

struct SideSummary {
  std::string path;  // the directory as given
  SideKind kind = SideKind::kBake;
  std::string maths;  // the manifest's maths row; empty without a manifest
  std::size_t landblocks = 0;
  // A bake whose manifest has no provenance rows (made before manifests had them).
  bool provenance_unknown = false;

  bool manifest() const { return kind == SideKind::kBake; }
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
  // Finite floats: how many binary32 values lie from A's to B's (each text read as the nearest
  // binary32; zero's two signs one step apart). 0 with different texts: the same value written
  // in two forms.
  std::optional<std::uint64_t> ulps;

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

// A line where two files differ.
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

// How often one member differs over a landblock's differing lines, and by how much at most.
struct MemberStat {
  std::string member;
  std::uint64_t lines = 0;
  std::optional<std::uint64_t> max_ulps;  // over the lines where both are finite floats

  friend bool operator==(const MemberStat&, const MemberStat&) = default;
};

struct LandblockDifference {
  std::uint16_t id = 0;
  Drift drift = Drift::kText;
  std::uint64_t lines_a = 0;
  std::uint64_t lines_b = 0;
  // Text drift: the number of line numbers at which the files differ, the first of those lines
  // (as many as the report's bound leaves room for), and per member, in line order, how many of
  // the differing placement lines it differs in.
  std::uint64_t differing_lines = 0;
  std::vector<LineDifference> lines;
  std::vector<MemberStat> members;
  std::string bits_a;  // bits drift: each manifest's bit digest
  std::string bits_b;
};

enum class FileProblemKind {
  kUnreadable,       // missing, not a regular file, or a read failed
  kEditedAfterBake,  // its SHA-256 or line count disagrees with its manifest row
  kTooLarge,         // larger than any landblock file a bake writes: refused, not read whole
  kNotInManifest,    // a landblock file beside a manifest that does not list it
};

struct FileProblem {
  std::uint16_t id = 0;
  Side side = Side::kA;
  std::string path;
  FileProblemKind kind = FileProblemKind::kUnreadable;
  std::string message;  // unreadable, too large: what is wrong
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
  std::size_t incomplete = 0;  // sides that are incomplete bakes
  // Files that differ only in how their floats are written: the manifests name different float
  // forms, each file holds its row, and the rows' bit digests agree. Not drift, yet not identical:
  // the text differs, and the bits are known from the manifests, not read from both files.
  std::size_t float_form_only = 0;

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
  std::vector<std::uint16_t> float_form_only;  // id order; see DiffSummary::float_form_only
  // Both sides bakes: where they came from, compared (the maths alone when a side's manifest has
  // no provenance rows).
  ProvenanceComparison provenance;
  DiffSummary summary;
  // Differing lines counted but not kept, for the bound on them.
  std::uint64_t lines_not_kept = 0;
  // Landblocks called identical were read and compared; with trust_manifests, those whose rows
  // agree were not.
  bool files_read = true;

  // Both sides have manifests made with different maths. Information only: not a difference.
  bool maths_differ() const;
  // No landblock missing, drifted or unreadable, no problem with a file or manifest, and neither
  // side an incomplete bake.
  bool identical() const;
};

// Compares the bake directories `a` and `b`. Fails, naming the path, when either is not a
// directory that can be listed or its manifest.tsv exists but cannot be read; everything inside
// the directories (malformed manifests and lines, missing, unreadable, oversized or unlisted
// files) is a finding.
[[nodiscard]] std::expected<BakeDiff, error_chain::ErrorChain> diff_bakes(
    const std::string& a, const std::string& b, const CompareOptions& options = {});

// What to do about files that differ only in their float form.
inline constexpr const char* kFloatFormAdvice =
    "to compare their text, bake both sides with the same --floats";

// What to do about drift that only the manifests' bit digests show.
inline constexpr const char* kBitsOnlyAdvice =
    "to name the placements and members, bake both sides with --floats exact and diff again";

// "A" or "B".
const char* side_name(Side side);

}  // namespace ostrevane::diff
