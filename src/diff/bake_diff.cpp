/*
 * Compares two bake directories landblock by landblock and gathers every finding into one
 * BakeDiff. list_side reads each side's directory and manifest, keeps only the ids inside the
 * requested area and classifies the side. diff_bakes then merges the two ascending id lists: ids
 * on both sides go to Comparer::both, ids on one side go to Comparer::one, and files a manifest
 * does not list go to Comparer::unlisted. Comparer writes into the result by reference and keeps
 * one running count of kept lines, so the max_lines bound covers the whole diff rather than each
 * landblock. Last, file problems are sorted by id and side, and the summary counts are filled in.
 */
#include "diff/bake_diff.h"

#include <algorithm>
#include <iterator>

#include "bake_manifest/manifest.h"
#include "dat/text_decode.h"
#include "diff/decimal.h"
#include "diff/float_distance.h"
#include "landblock_files/bake_directory.h"
#include "landblock_files/landblock_file.h"
#include "landblock_files/placement_line_view.h"
#include "platform/paths.h"

namespace ostrevane::diff {

namespace {

using bake_manifest::ManifestRow;
using landblock_files::FileReader;

// A side's landblocks, with their manifest rows when it has a usable manifest.
struct Listing {
  // Ascending. With a manifest these are its rows' ids in row order; otherwise they are the
  // landblock files present in the area.
  std::vector<std::uint16_t> ids;
  // Every path through list_side that returns a listing sets this.
  SideKind kind = SideKind::kIncomplete;
  std::vector<ManifestRow> rows;  // with a manifest: one per id
  // Filled only from a usable manifest; stays empty otherwise.
  std::string maths;
  std::vector<std::uint16_t> unlisted;      // with a manifest: landblock files it does not list
  std::vector<ProvenanceField> provenance;  // with a manifest: its provenance rows
};

// The last component of a path, trailing separators ignored.
std::string_view base_name(std::string_view path) {
  while (path.size() > 1 && platform::is_path_separator(path.back())) path.remove_suffix(1);
  // start walks back to just after the last separator; "out/run1/" is first trimmed to "out/run1",
  // start stops at 4, and the result is "run1".
  std::size_t start = path.size();
  while (start > 0 && !platform::is_path_separator(path[start - 1])) --start;
  return path.substr(start);
}

// A run1 or run2 directory of the determinism tool: so named, beside its twin.
bool is_determinism_run(const std::string& directory) {
  const std::string_view name = base_name(directory);
  if (name != "run1" && name != "run2") return false;
  std::string_view trimmed = directory;
  while (trimmed.size() > 1 && platform::is_path_separator(trimmed.back()))
    trimmed.remove_suffix(1);
  // Keeps the separator before the name, so "x/run1/" gives parent "x/" and twin "x/run2"; the
  // twin counts only if check_directory accepts it.
  const std::string parent(trimmed.substr(0, trimmed.size() - name.size()));
  const std::string twin = parent + (name == "run1" ? "run2" : "run1");
  return landblock_files::check_directory(twin).has_value();
}

// An id's high byte is x and its low byte is y, and the rectangle's corners split the same way,
// bounds inclusive: 0xA9B4 is x 0xA9, y 0xB4. No rectangle admits every id.
bool in_area(const std::optional<area::Rectangle>& rectangle, std::uint16_t id) {
  if (!rectangle) return true;
  const unsigned x = id >> 8u;
  const unsigned y = id & 0xFFu;
  return x >= (rectangle->first >> 8u) && x <= (rectangle->last >> 8u) &&
         y >= (rectangle->first & 0xFFu) && y <= (rectangle->last & 0xFFu);
}

// Fails only when the directory, its manifest file or its file list cannot be read; a manifest
// that reads but does not parse is instead pushed onto problems and the side falls back to its
// files.
[[nodiscard]] std::expected<Listing, error_chain::ErrorChain> list_side(
    const std::string& directory, Side side, const std::optional<area::Rectangle>& rectangle,
    std::vector<ManifestProblem>& problems) {
  const auto failure = [](const dat::IoError& error, const std::string& context) {
    return std::unexpected(error_chain::ErrorChain::from(error).context(context));
  };
  // Checked first, so a missing directory is reported as such rather than as a manifest read
  // error.
  if (auto listed = landblock_files::check_directory(directory); !listed) {
    return failure(listed.error(), "read directory " + dat::lossy_utf8(directory));
  }
  auto manifest = bake_manifest::read_manifest_file(directory);
  if (!manifest) {
    return failure(manifest.error(), "read " + dat::lossy_utf8(platform::join_path(
                                                   directory, bake_manifest::kManifestFileName)));
  }
  auto files = landblock_files::list_landblock_files(directory);
  if (!files) return failure(files.error(), "read directory " + dat::lossy_utf8(directory));
  // Filtered before either branch, so ids, unlisted and the file fallback all stay inside the
  // area.
  std::erase_if(*files, [&](std::uint16_t id) { return !in_area(rectangle, id); });

  Listing listing;
  if (manifest->problem) {
    problems.push_back(
        {side, manifest->path, manifest->problem->line, std::move(manifest->problem->message)});
    listing.kind = SideKind::kMalformedManifest;
  } else if (manifest->manifest) {
    listing.kind = SideKind::kBake;
    listing.rows = std::move(manifest->manifest->landblocks);
    // Rows are filtered the same way, so row i still matches ids[i], which row_at relies on.
    std::erase_if(listing.rows,
                  [&](const ManifestRow& row) { return !in_area(rectangle, row.id); });
    listing.maths = std::move(manifest->manifest->maths);
    listing.provenance = std::move(manifest->manifest->provenance);
    listing.ids.reserve(listing.rows.size());
    for (const ManifestRow& row : listing.rows) listing.ids.push_back(row.id);
    // set_difference needs both lists ascending; it finds files the manifest lacks, not rows whose
    // files are missing.
    std::set_difference(files->begin(), files->end(), listing.ids.begin(), listing.ids.end(),
                        std::back_inserter(listing.unlisted));
    // Returns here so ids stays the manifest's ids rather than the files present.
    return listing;
  } else {
    // No manifest at all: a run directory with its twin beside it is told apart from a merely
    // incomplete side.
    listing.kind =
        is_determinism_run(directory) ? SideKind::kDeterminismRun : SideKind::kIncomplete;
  }
  // No usable manifest: the landblock files present.
  listing.ids = std::move(*files);
  return listing;
}

// The comparison of the landblocks both sides hold, one at a time, into the result.
class Comparer {
 public:
  // Holds references to options and result, so both must outlive the Comparer.
  Comparer(const std::string& a, const std::string& b, const CompareOptions& options,
           bool float_forms_differ, BakeDiff& result)
      : directories_{a, b},
        options_(options),
        float_forms_differ_(float_forms_differ),
        result_(result) {}

  // Rows count as differing when either is missing or their line count or text digest disagrees.
  void both(std::uint16_t id, const ManifestRow* row_a, const ManifestRow* row_b) {
    const bool rows_differ = row_a == nullptr || row_b == nullptr || row_a->count != row_b->count ||
                             row_a->text_digest != row_b->text_digest;
    // Trusting matching rows skips both files entirely; the bits digests alone choose identical or
    // bits drift.
    if (!rows_differ && options_.trust_manifests) {
      if (row_a->bits_digest == row_b->bits_digest) {
        ++result_.summary.identical;
      } else {
        bits_drift(id, *row_a, *row_b);
      }
      return;
    }
    const std::string path_a = path(Side::kA, id);
    const std::string path_b = path(Side::kB, id);
    auto file_a = FileReader::open(path_a);
    // Both opens are tried before reporting, so each side's failure is recorded, yet the landblock
    // counts once as unreadable.
    auto file_b = FileReader::open(path_b);
    if (!file_a) unreadable(id, Side::kA, path_a, file_a.error());
    if (!file_b) unreadable(id, Side::kB, path_b, file_b.error());
    if (!file_a || !file_b) {
      ++result_.summary.unreadable;
      return;
    }
    LandblockDifference difference;
    difference.id = id;
    CompareLimits limits;
    limits.max_file_bytes = options_.max_file_bytes;
    limits.keep_lines = 0;
    // Written in two float forms from the same bits (as the rows say): every line differs by the
    // rounding of the six decimals alone, which is no drift worth listing. Whether the files hold
    // their rows is known only once read, so the lines are taken and given back then.
    const bool same_bits_by_rows = float_forms_differ_ && row_a != nullptr && row_b != nullptr &&
                                   row_a->count == row_b->count &&
                                   row_a->bits_digest == row_b->bits_digest;
    // The lines themselves live in difference, which the float-form branch drops; only these
    // shared counters need restoring.
    const std::size_t kept_before = kept_;
    const std::uint64_t not_kept_before = result_.lines_not_kept;
    // Captures difference and both paths by reference, so it is valid only during the compare call
    // below.
    limits.on_differing_line = [&](const LinePair& pair) {
      add_line(difference, pair, path_a, path_b);
    };
    auto compared = comparer_.compare(*file_a, *file_b, row_a != nullptr, row_b != nullptr, limits);
    if (!compared) {
      const Side side = compared.error().side;
      // The failure names its side, so the problem is filed under that side's path.
      failed(id, side == Side::kA ? path_a : path_b, compared.error());
      ++result_.summary.unreadable;
      return;
    }
    // A row that no longer describes its file says nothing of its bits either.
    const bool a_holds = row_a == nullptr || check(id, Side::kA, path_a, compared->a, *row_a);
    const bool b_holds = row_b == nullptr || check(id, Side::kB, path_b, compared->b, *row_b);
    // Float form only needs all four: the texts differ, the rows claim the same bits, and both
    // files still match their rows.
    if (!compared->identical && same_bits_by_rows && a_holds && b_holds) {
      kept_ = kept_before;
      result_.lines_not_kept = not_kept_before;
      result_.float_form_only.push_back(id);
      ++result_.summary.float_form_only;
    } else if (!compared->identical) {
      difference.drift = Drift::kText;
      difference.lines_a = compared->a.lines;
      difference.lines_b = compared->b.lines;
      difference.differing_lines = compared->differing_lines;
      result_.drifted.push_back(std::move(difference));
      ++result_.summary.drifted_text;
    } else if (row_a != nullptr && row_b != nullptr && a_holds && b_holds &&
               row_a->bits_digest != row_b->bits_digest) {
      bits_drift(id, *row_a, *row_b);
    } else {
      ++result_.summary.identical;
    }
  }

  // A landblock of one side only: its file is read only to check it against its row.
  void one(std::uint16_t id, Side side, const ManifestRow* row) {
    (side == Side::kA ? result_.only_in_a : result_.only_in_b).push_back(id);
    if (options_.trust_manifests || row == nullptr) return;
    const std::string file_path = path(side, id);
    auto file = FileReader::open(file_path);
    if (!file) return unreadable(id, side, file_path, file.error());
    auto facts = comparer_.scan(*file, options_.max_file_bytes);
    if (!facts) return failed(id, file_path, facts.error());
    (void)check(id, side, file_path, *facts, *row);
  }

  // A landblock file that its side's manifest does not list.
  void unlisted(std::uint16_t id, Side side) {
    FileProblem problem;
    problem.id = id;
    problem.side = side;
    problem.path = path(side, id);
    problem.kind = FileProblemKind::kNotInManifest;
    result_.file_problems.push_back(std::move(problem));
  }

 private:
  // Side::kA must index 0 and Side::kB index 1, matching the constructor's {a, b} order.
  std::string path(Side side, std::uint16_t id) const {
    return platform::join_path(directories_[static_cast<int>(side)],
                               landblock_files::landblock_file_name(id));
  }

  void unreadable(std::uint16_t id, Side side, const std::string& file_path,
                  const dat::IoError& error) {
    FileProblem problem;
    problem.id = id;
    problem.side = side;
    problem.path = file_path;
    problem.kind = FileProblemKind::kUnreadable;
    problem.message = error.text();
    result_.file_problems.push_back(std::move(problem));
  }

  // Filed as unreadable on the failing side, then relabelled as too large when the size bound was
  // the cause.
  void failed(std::uint16_t id, const std::string& file_path, const ReadFailure& failure) {
    unreadable(id, failure.side, file_path, failure.error);
    if (failure.too_large) result_.file_problems.back().kind = FileProblemKind::kTooLarge;
  }

  // Whether the file is the one its row describes; a problem when not.
  bool check(std::uint16_t id, Side side, const std::string& file_path, const FileFacts& facts,
             const ManifestRow& row) {
    const std::string sha256 = facts.digest ? digest::to_hex(*facts.digest) : std::string();
    // The file matches only when both its digest and its line count equal the row's.
    if (sha256 == row.text_digest && facts.lines == row.count) return true;
    FileProblem problem;
    problem.id = id;
    problem.side = side;
    problem.path = file_path;
    problem.kind = FileProblemKind::kEditedAfterBake;
    problem.manifest_lines = row.count;
    problem.file_lines = facts.lines;
    problem.manifest_sha256 = row.text_digest;
    problem.file_sha256 = sha256;
    result_.file_problems.push_back(std::move(problem));
    return false;
  }

  // The line counts come from the rows, since no file is read on this path when manifests are
  // trusted.
  void bits_drift(std::uint16_t id, const ManifestRow& row_a, const ManifestRow& row_b) {
    LandblockDifference difference;
    difference.id = id;
    difference.drift = Drift::kBits;
    difference.lines_a = row_a.count;
    difference.lines_b = row_b.count;
    difference.bits_a = row_a.bits_digest;
    difference.bits_b = row_b.bits_digest;
    result_.drifted.push_back(std::move(difference));
    ++result_.summary.drifted_bits;
  }

  // One pair of differing lines: counted into the members' figures, kept while the bound allows.
  void add_line(LandblockDifference& difference, const LinePair& pair, const std::string& path_a,
                const std::string& path_b) {
    LineDifference line = line_difference(pair, path_a, path_b);
    // Per-member figures accumulate in order of first appearance; each differing line adds one to
    // its members' counts.
    for (const MemberDifference& member : line.members) {
      auto stat = std::find_if(difference.members.begin(), difference.members.end(),
                               [&](const MemberStat& s) { return s.member == member.member; });
      if (stat == difference.members.end()) {
        difference.members.push_back({member.member, 0, std::nullopt});
        stat = std::prev(difference.members.end());
      }
      ++stat->lines;
      // Keeps the largest ulps seen for the member; lines without ulps leave it unchanged.
      if (member.ulps) stat->max_ulps = std::max(stat->max_ulps.value_or(0), *member.ulps);
    }
    // kept_ spans all landblocks: with max_lines 2, the third differing line anywhere in the diff
    // is only counted in lines_not_kept.
    if (kept_ < options_.max_lines) {
      ++kept_;
      difference.lines.push_back(std::move(line));
    } else {
      ++result_.lines_not_kept;
    }
  }

  // Each side's line is parsed on its own; a side that fails is recorded as malformed with its
  // column, and members are compared only when both sides parse.
  static LineDifference line_difference(const LinePair& pair, const std::string& path_a,
                                        const std::string& path_b) {
    LineDifference difference;
    difference.line = pair.line;
    difference.a = pair.a;
    difference.b = pair.b;
    const auto parse =
        [&](const std::optional<SideLine>& side_line, Side side,
            const std::string& file_path) -> std::optional<landblock_files::PlacementLineView> {
      if (!side_line) return std::nullopt;
      auto view = landblock_files::parse_placement_line(side_line->text);
      if (view) return *view;
      difference.malformed.push_back(
          {side, file_path, pair.line, view.error().column, std::move(view.error().message)});
      return std::nullopt;
    };
    const auto view_a = parse(difference.a, Side::kA, path_a);
    const auto view_b = parse(difference.b, Side::kB, path_b);
    // A line present on only one side, or one that failed to parse, yields no member differences.
    if (!view_a || !view_b) return difference;
    const auto members_a = landblock_files::members(*view_a);
    const auto members_b = landblock_files::members(*view_b);
    for (std::size_t i = 0; i < members_a.size(); ++i) {
      const landblock_files::MemberText& a_member = members_a[i];
      const std::string_view value_a = a_member.text;
      const std::string_view value_b = members_b[i].text;
      if (value_a == value_b) continue;
      MemberDifference member{std::string(a_member.key), std::string(value_a), std::string(value_b),
                              std::nullopt, std::nullopt};
      // Numbers differ by an exact amount; ids and non-finite floats only differ.
      const bool finite_floats = a_member.kind == landblock_files::MemberKind::kFloat &&
                                 landblock_files::LineFloat{value_a}.is_finite() &&
                                 landblock_files::LineFloat{value_b}.is_finite();
      // Exact differences are computed only for unsigned values and finite floats; an empty result
      // leaves b_minus_a unset.
      if (a_member.kind == landblock_files::MemberKind::kUnsigned || finite_floats) {
        if (std::string exact = decimal_difference(value_a, value_b); !exact.empty()) {
          member.b_minus_a = std::move(exact);
        }
      }
      // Ulps are measured only when both floats are finite.
      if (finite_floats) member.ulps = ulps_between(value_a, value_b);
      difference.members.push_back(std::move(member));
    }
    return difference;
  }

  std::string directories_[2];
  const CompareOptions& options_;
  bool float_forms_differ_ = false;  // both manifests name their float form, and not the same one
  BakeDiff& result_;
  FileComparer comparer_;
  std::size_t kept_ = 0;  // differing lines kept so far
};

// Uses the index shared by ids and rows; sides without a usable manifest yield null, so they are
// handled as having no row.
const ManifestRow* row_at(const Listing& listing, std::size_t index) {
  return listing.kind == SideKind::kBake ? &listing.rows[index] : nullptr;
}

}  // namespace

const char* side_name(Side side) { return side == Side::kA ? "A" : "B"; }

// Compared only when both sides report a manifest.
bool BakeDiff::maths_differ() const { return a.manifest() && b.manifest() && a.maths != b.maths; }

bool BakeDiff::identical() const {
  // Any finding at all, or either side being incomplete, makes the bakes differ; a malformed
  // manifest also fails this through manifest_problems.
  return only_in_a.empty() && only_in_b.empty() && drifted.empty() && file_problems.empty() &&
         manifest_problems.empty() && float_form_only.empty() && summary.unreadable == 0 &&
         a.kind != SideKind::kIncomplete && b.kind != SideKind::kIncomplete;
}

std::expected<BakeDiff, error_chain::ErrorChain> diff_bakes(const std::string& a,
                                                            const std::string& b,
                                                            const CompareOptions& options) {
  BakeDiff result;
  // Records the option only: under trust_manifests, both still reads files whose rows are missing
  // or disagree.
  result.files_read = !options.trust_manifests;
  auto listing_a = list_side(a, Side::kA, options.area, result.manifest_problems);
  if (!listing_a) return std::unexpected(std::move(listing_a).error());
  auto listing_b = list_side(b, Side::kB, options.area, result.manifest_problems);
  if (!listing_b) return std::unexpected(std::move(listing_b).error());
  // provenance_unknown marks a bake side whose manifest lists no provenance rows.
  result.a = {a, listing_a->kind, listing_a->maths, listing_a->ids.size(),
              listing_a->kind == SideKind::kBake && listing_a->provenance.empty()};
  result.b = {b, listing_b->kind, listing_b->maths, listing_b->ids.size(),
              listing_b->kind == SideKind::kBake && listing_b->provenance.empty()};
  if (result.a.manifest() && result.b.manifest()) {
    // Without provenance rows on a side, only the maths row is known of it.
    const bool both = !result.a.provenance_unknown && !result.b.provenance_unknown;
    result.provenance = compare_provenance(
        both ? listing_a->provenance : std::vector<ProvenanceField>{}, listing_a->maths,
        both ? listing_b->provenance : std::vector<ProvenanceField>{}, listing_b->maths);
  }

  const std::string* floats_a = bake_manifest::find_field(listing_a->provenance, "floats");
  const std::string* floats_b = bake_manifest::find_field(listing_b->provenance, "floats");
  // Float forms differ only when both sides name a floats field and the two values differ.
  const bool float_forms_differ =
      floats_a != nullptr && floats_b != nullptr && *floats_a != *floats_b;

  // Both id lists rise: walk them together.
  Comparer comparer(a, b, options, float_forms_differ, result);
  const std::vector<std::uint16_t>& ids_a = listing_a->ids;
  const std::vector<std::uint16_t>& ids_b = listing_b->ids;
  std::size_t i = 0;
  std::size_t j = 0;
  // Merges the two ascending lists: with A {1, 3} and B {3, 4}, 1 is A only, 3 is compared on both
  // sides, and 4 is B only.
  while (i < ids_a.size() || j < ids_b.size()) {
    // The end of B is tested first so ids_b[j] is never read past its end.
    if (j == ids_b.size() || (i < ids_a.size() && ids_a[i] < ids_b[j])) {
      comparer.one(ids_a[i], Side::kA, row_at(*listing_a, i));
      ++i;
    } else if (i == ids_a.size() || ids_b[j] < ids_a[i]) {
      comparer.one(ids_b[j], Side::kB, row_at(*listing_b, j));
      ++j;
    } else {
      // Counts every shared id, including those later found unreadable.
      ++result.summary.compared;
      comparer.both(ids_a[i], row_at(*listing_a, i), row_at(*listing_b, j));
      ++i;
      ++j;
    }
  }
  // Files beside a manifest that does not list them: A's, then B's.
  for (const std::uint16_t id : listing_a->unlisted) comparer.unlisted(id, Side::kA);
  for (const std::uint16_t id : listing_b->unlisted) comparer.unlisted(id, Side::kB);
  // The stable sort groups problems by id and then side while keeping each group's order of
  // discovery, so unlisted files join the rest.
  std::stable_sort(result.file_problems.begin(), result.file_problems.end(),
                   [](const FileProblem& x, const FileProblem& y) {
                     return std::pair(x.id, x.side) < std::pair(y.id, y.side);
                   });
  result.summary.only_in_a = result.only_in_a.size();
  result.summary.only_in_b = result.only_in_b.size();
  result.summary.file_problems = result.file_problems.size();
  result.summary.manifest_problems = result.manifest_problems.size();
  // Counts the incomplete sides, from 0 to 2.
  result.summary.incomplete = (result.a.kind == SideKind::kIncomplete ? 1u : 0u) +
                              (result.b.kind == SideKind::kIncomplete ? 1u : 0u);
  return result;
}

}  // namespace ostrevane::diff
