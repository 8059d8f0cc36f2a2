/*
 * Turns a BakeDiff into one JSON document built with nlohmann's ordered_json, so members appear in
 * the order they are inserted. render_json builds the top-level members and calls one helper per
 * nested record: side_json for each side, difference_json for each drifted landblock,
 * file_problem_json for each file problem, plus provenance_json and summary_json. Manifest
 * problems and float-form-only ids are built inline. Paths and provenance values pass through
 * dat::lossy_utf8 first, and the final dump replaces any remaining invalid UTF-8 instead of
 * throwing.
 */
#include "diff/json_report.h"

#include <nlohmann/json.hpp>

#include "dat/text_decode.h"
#include "landblock_files/landblock_file.h"

namespace ostrevane::diff {

namespace {

// Members in the order the report is read: the verdict first, the summary last.
using json = nlohmann::ordered_json;

// Fixed names for the four SideKind values; the empty string after the switch is reached only for
// a value outside the enumerators.
const char* kind_name(SideKind kind) {
  switch (kind) {
    case SideKind::kBake: return "bake";
    case SideKind::kDeterminismRun: return "determinism_run";
    case SideKind::kIncomplete: return "incomplete_bake";
    case SideKind::kMalformedManifest: return "malformed_manifest";
  }
  return "";
}

// maths is null, not an empty string, when the side has no manifest, so a reader can tell an
// absent maths row from a present one. The path goes through lossy_utf8 because it may hold bytes
// that are not UTF-8.
json side_json(const SideSummary& side) {
  return {{"path", dat::lossy_utf8(side.path)},
          {"kind", kind_name(side.kind)},
          {"manifest", side.manifest()},
          {"maths", side.manifest() ? json(side.maths) : json(nullptr)},
          {"landblocks", side.landblocks}};
}

// An empty optional becomes JSON null, never 0, so an absent distance cannot be read as zero ulps.
json optional_json(const std::optional<std::uint64_t>& value) {
  return value ? json(*value) : json(nullptr);
}

// Keeps the input order; an empty vector gives [] rather than null, because the list starts as
// json::array().
json ids_json(const std::vector<std::uint16_t>& ids) {
  json list = json::array();
  for (const std::uint16_t id : ids) list.push_back(landblock_files::landblock_name(id));
  return list;
}

// A side whose file ended before this line has no SideLine and is written as null; the terminated
// flag is written under the key line_feed.
json line_json(const std::optional<SideLine>& line) {
  if (!line) return nullptr;
  return {{"text", line->text}, {"truncated", line->truncated}, {"line_feed", line->terminated}};
}

// Two shapes. A bits drift returns early with the two bit digests and kBitsOnlyAdvice, and has no
// differing_lines, members or lines. A text drift gets per-line detail followed by per-member
// totals. Any drift other than kText is labelled "bits".
json difference_json(const LandblockDifference& difference) {
  json out = {{"landblock", landblock_files::landblock_name(difference.id)},
              {"drift", difference.drift == Drift::kText ? "text" : "bits"},
              {"lines_a", difference.lines_a},
              {"lines_b", difference.lines_b}};
  if (difference.drift == Drift::kBits) {
    out["bits_a"] = difference.bits_a;
    out["bits_b"] = difference.bits_b;
    out["advice"] = kBitsOnlyAdvice;
    return out;
  }
  json lines = json::array();
  for (const LineDifference& line : difference.lines) {
    json members = json::array();
    for (const MemberDifference& member : line.members) {
      // The member values and b_minus_a stay strings as the lines hold them; only ulps goes
      // through optional_json to become a number or null.
      members.push_back({{"member", member.member},
                         {"a", member.a},
                         {"b", member.b},
                         {"b_minus_a", member.b_minus_a ? json(*member.b_minus_a) : json(nullptr)},
                         {"ulps", optional_json(member.ulps)}});
    }
    // Every malformed report records its side, the file's path, and the line and column at which
    // it stopped being a placement line.
    json malformed = json::array();
    for (const MalformedLine& bad : line.malformed) {
      malformed.push_back({{"side", side_name(bad.side)},
                           {"path", dat::lossy_utf8(bad.path)},
                           {"line", bad.line},
                           {"column", bad.column},
                           {"message", bad.message}});
    }
    // std::move hands over the arrays built above without copying them; they are rebuilt for each
    // line.
    lines.push_back({{"line", line.line},
                     {"a", line_json(line.a)},
                     {"b", line_json(line.b)},
                     {"members", std::move(members)},
                     {"malformed", std::move(malformed)}});
  }
  // Per-member totals for this landblock, one entry per member, with max_ulps null where no float
  // distance was taken.
  json members = json::array();
  for (const MemberStat& stat : difference.members) {
    members.push_back({{"member", stat.member},
                       {"lines", stat.lines},
                       {"max_ulps", optional_json(stat.max_ulps)}});
  }
  // These are assigned after the object is built, so in the ordered output they come after
  // lines_b: differing_lines, then members, then lines.
  out["differing_lines"] = difference.differing_lines;
  out["members"] = std::move(members);
  out["lines"] = std::move(lines);
  return out;
}

// kUnreadable and kTooLarge share one branch and carry the message. kNotInManifest carries only
// its name. Every other kind falls through to edited_after_bake, with both line counts and both
// digests.
json file_problem_json(const FileProblem& problem) {
  json out = {{"landblock", landblock_files::landblock_name(problem.id)},
              {"side", side_name(problem.side)},
              {"path", dat::lossy_utf8(problem.path)}};
  if (problem.kind == FileProblemKind::kUnreadable || problem.kind == FileProblemKind::kTooLarge) {
    out["problem"] = problem.kind == FileProblemKind::kUnreadable ? "unreadable" : "too_large";
    out["message"] = problem.message;
    return out;
  }
  if (problem.kind == FileProblemKind::kNotInManifest) {
    out["problem"] = "not_in_manifest";
    return out;
  }
  out["problem"] = "edited_after_bake";
  out["manifest_lines"] = problem.manifest_lines;
  out["file_lines"] = problem.file_lines;
  out["manifest_sha256"] = problem.manifest_sha256;
  out["file_sha256"] = problem.file_sha256;
  return out;
}

// keys, a and b are read at the same index i. This relies on the three vectors having one length,
// and compare_provenance pushes to all three together. "unknown" may list A, B, both or neither.
json provenance_json(const BakeDiff& diff) {
  json differences = json::array();
  for (const ProvenanceDifference& difference : diff.provenance.differences) {
    json rows = json::array();
    for (std::size_t i = 0; i < difference.keys.size(); ++i) {
      rows.push_back({{"key", difference.keys[i]},
                      {"a", dat::lossy_utf8(difference.a[i])},
                      {"b", dat::lossy_utf8(difference.b[i])}});
    }
    differences.push_back({{"what", difference.what}, {"rows", std::move(rows)}});
  }
  json notes = json::array();
  for (const ProvenanceNote& note : diff.provenance.notes) {
    notes.push_back(
        {{"what", note.what}, {"a", dat::lossy_utf8(note.a)}, {"b", dat::lossy_utf8(note.b)}});
  }
  json unknown = json::array();
  if (diff.a.provenance_unknown) unknown.push_back("A");
  if (diff.b.provenance_unknown) unknown.push_back("B");
  return {{"differences", std::move(differences)},
          {"notes", std::move(notes)},
          {"unknown", std::move(unknown)}};
}

// drifted and missing come from DiffSummary methods rather than stored members; every other count
// is copied as it is.
json summary_json(const DiffSummary& s) {
  return {{"compared", s.compared},
          {"identical", s.identical},
          {"drifted", s.drifted()},
          {"drifted_text", s.drifted_text},
          {"drifted_bits", s.drifted_bits},
          {"unreadable", s.unreadable},
          {"missing", s.missing()},
          {"only_in_a", s.only_in_a},
          {"only_in_b", s.only_in_b},
          {"file_problems", s.file_problems},
          {"manifest_problems", s.manifest_problems},
          {"incomplete", s.incomplete},
          {"float_form_only", s.float_form_only}};
}

}  // namespace

std::string render_json(const BakeDiff& diff) {
  json drifted = json::array();
  for (const LandblockDifference& difference : diff.drifted) {
    drifted.push_back(difference_json(difference));
  }
  json file_problems = json::array();
  for (const FileProblem& problem : diff.file_problems) {
    file_problems.push_back(file_problem_json(problem));
  }
  json manifest_problems = json::array();
  for (const ManifestProblem& problem : diff.manifest_problems) {
    manifest_problems.push_back({{"side", side_name(problem.side)},
                                 {"path", dat::lossy_utf8(problem.path)},
                                 {"line", problem.line},
                                 {"message", problem.message}});
  }
  json float_form_only = json::array();
  for (const std::uint16_t id : diff.float_form_only) {
    float_form_only.push_back(landblock_files::landblock_name(id));
  }
  // Any difference gives "different". Otherwise "identical" is used when files were read, and the
  // by-manifest wording when they were not.
  const char* verdict = !diff.identical() ? "different"
                        : diff.files_read ? "identical"
                                          : "identical by manifest (files not read)";
  // The member order written here is the order of the output, since ordered_json keeps insertion
  // order.
  const json document = {{"identical", diff.identical()},
                         {"verdict", verdict},
                         {"summary", summary_json(diff.summary)},
                         {"float_form_only", float_form_only},
                         {"files_read", diff.files_read},
                         {"a", side_json(diff.a)},
                         {"b", side_json(diff.b)},
                         {"maths_differ", diff.maths_differ()},
                         {"provenance", provenance_json(diff)},
                         {"only_in_a", ids_json(diff.only_in_a)},
                         {"only_in_b", ids_json(diff.only_in_b)},
                         {"drifted", std::move(drifted)},
                         {"file_problems", std::move(file_problems)},
                         {"manifest_problems", std::move(manifest_problems)},
                         {"lines_not_kept", diff.lines_not_kept}};
  // Lines are untrusted bytes: anything that is not UTF-8 becomes U+FFFD rather than an error.
  return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace ostrevane::diff
