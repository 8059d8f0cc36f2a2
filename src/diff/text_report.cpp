/*
 * Renders a BakeDiff as text in the shape chosen by TextOptions. The name-only shape prints just
 * the sorted, deduplicated ids of every landblock that is not identical. The other shapes start
 * with the summary line, then provenance, both sides and malformed manifests, then the ids found
 * only on one side. Next comes each drifted landblock: a heading alone in the stat shape, a
 * heading with line detail otherwise. Member totals, the count of lines not kept, the float-form
 * and bits-only notes, and file problems follow. Paths, line texts, member values and provenance
 * values pass through printable.
 */
#include "diff/text_report.h"

#include <algorithm>
#include <span>

#include "dat/text_decode.h"
#include "landblock_files/landblock_file.h"
#include "landblock_files/placement_line.h"

namespace ostrevane::diff {

namespace {

// Valid UTF-8 as it is, other bytes as U+FFFD, control characters as \xNN.
std::string printable(std::string_view bytes) {
  // lossy_utf8 runs first, so the control check sees only valid UTF-8. Every byte of a multibyte
  // sequence is 0x80 or above and passes untouched. For example, a tab (0x09) becomes \x09.
  const std::string text = dat::lossy_utf8(bytes);
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      constexpr char kHex[] = "0123456789ABCDEF";
      // append returns the string, so the high nibble is pushed straight after the "\x" prefix and
      // the low nibble follows.
      out.append("\\x").push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0xF]);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Only exactly 1 takes the singular, so 0 reads "0 landblocks".
std::string count(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Only a full bake reports its maths. The other kinds word the count as landblock files and say
// why the manifest cannot be used.
void append_side(std::string& out, const char* name, const SideSummary& side) {
  out.append(name).append(": ").append(printable(side.path)).append(": ");
  switch (side.kind) {
    case SideKind::kBake:
      out.append(count(side.landblocks, "landblock", "landblocks"));
      out.append(" from its manifest (").append(side.maths).append(" maths)\n");
      return;
    case SideKind::kDeterminismRun:
      out.append(count(side.landblocks, "landblock file", "landblock files"));
      out.append(", no manifest: a determinism run, compared by its files\n");
      return;
    case SideKind::kIncomplete:
      out.append(count(side.landblocks, "landblock file", "landblock files"));
      out.append(
          ", an incomplete bake (no manifest.tsv: the bake was interrupted or is still "
          "running)\n");
      return;
    case SideKind::kMalformedManifest:
      out.append(count(side.landblocks, "landblock file", "landblock files"));
      out.append(", its manifest malformed\n");
      return;
  }
}

// Runs of consecutive ids as FIRST-LAST.
void append_ids(std::string& out, const char* label, std::span<const std::uint16_t> ids) {
  // An empty list prints nothing, not even the label. Runs assume sorted ids: 0xA9B4, 0xA9B5,
  // 0xA9B6, 0xA9B8 gives " 0xA9B4-0xA9B6 0xA9B8". Unsorted input only yields shorter runs.
  if (ids.empty()) return;
  out.append(label);
  for (std::size_t i = 0; i < ids.size();) {
    std::size_t j = i;
    while (j + 1 < ids.size() && ids[j + 1] == ids[j] + 1) ++j;
    out.append(" ").append(landblock_files::landblock_name(ids[i]));
    if (j > i) out.append("-").append(landblock_files::landblock_name(ids[j]));
    i = j + 1;
  }
  out.append("\n");
}

void append_line(std::string& out, const char* name, const std::optional<SideLine>& line) {
  out.append("    ").append(name).append(": ");
  // No SideLine means that side's file ended before this line.
  if (!line) {
    out.append("[end of file]\n");
    return;
  }
  out.append(printable(line->text));
  if (line->truncated) {
    out.append(" [cut: longer than ")
        .append(std::to_string(landblock_files::kMaxPlacementLineLength))
        .append(" bytes]");
  }
  if (!line->terminated) out.append(" [no line feed]");
  out.append("\n");
}

// "+0.000010" for a rise, "-0.000010" for a fall, "0.000000" for none.
std::string signed_difference(const std::string& difference) {
  // A string made only of zeros and points counts as no change and gets no sign. "-0.000000" is
  // not such a string, because of its '-', and is returned as it is. "0.000010" becomes
  // "+0.000010".
  const bool zero = difference.find_first_not_of("0.") == std::string::npos;
  if (zero || difference.starts_with('-')) return difference;
  std::string rise(1, '+');
  return rise.append(difference);
}

std::string ulps_text(std::uint64_t ulps) { return count(ulps, "ulp", "ulps"); }

// "x in 2 lines (at most 168 ulps), obj_id in 1 line"
void append_member_stats(std::string& out, const std::vector<MemberStat>& members) {
  for (std::size_t i = 0; i < members.size(); ++i) {
    const MemberStat& stat = members[i];
    out.append(i == 0 ? "" : ", ").append(stat.member).append(" in ");
    out.append(count(stat.lines, "line", "lines"));
    // The ulps bound appears only for members that had a float distance.
    if (stat.max_ulps) out.append(" (at most ").append(ulps_text(*stat.max_ulps)).append(")");
  }
}

void append_heading(std::string& out, const LandblockDifference& difference) {
  out.append("LB ").append(landblock_files::landblock_name(difference.id)).append(": ");
  out.append(std::to_string(difference.lines_a))
      .append(" vs ")
      .append(std::to_string(difference.lines_b))
      .append(" lines");
  // A bits drift stops after the line counts; there are no differing lines or members to list.
  if (difference.drift == Drift::kBits) {
    out.append(", equal text, bits differ (drift under six decimals)\n");
    return;
  }
  out.append(", ").append(count(difference.differing_lines, "differing line", "differing lines"));
  // The member list follows only when some member was named.
  if (!difference.members.empty()) {
    out.append(": ");
    append_member_stats(out, difference.members);
  }
  out.append("\n");
}

void append_line_difference(std::string& out, const LineDifference& line) {
  out.append("  line ").append(std::to_string(line.line)).append(":\n");
  append_line(out, "A", line.a);
  append_line(out, "B", line.b);
  for (const MemberDifference& member : line.members) {
    out.append("    ").append(member.member).append(": ").append(printable(member.a));
    out.append(" -> ").append(printable(member.b));
    // The B - A part appears only when a difference exists, and the ulps count appears only inside
    // it.
    if (member.b_minus_a) {
      out.append(" (B - A = ").append(signed_difference(*member.b_minus_a));
      if (member.ulps) out.append(", ").append(ulps_text(*member.ulps));
      out.append(")");
    }
    out.append("\n");
  }
  for (const MalformedLine& malformed : line.malformed) {
    out.append("    ").append(side_name(malformed.side)).append(" is not a placement line: ");
    out.append(printable(malformed.path)).append(":").append(std::to_string(malformed.line));
    out.append(": byte ").append(std::to_string(malformed.column)).append(": ");
    out.append(malformed.message).append("\n");
  }
}

void append_difference(std::string& out, const LandblockDifference& difference) {
  append_heading(out, difference);
  if (difference.drift == Drift::kBits) {
    out.append("  bits A: ").append(difference.bits_a).append("\n");
    out.append("  bits B: ").append(difference.bits_b).append("\n");
    return;
  }
  for (const LineDifference& line : difference.lines) append_line_difference(out, line);
}

void append_file_problem(std::string& out, const FileProblem& problem) {
  out.append("  ")
      .append(side_name(problem.side))
      .append(" ")
      .append(landblock_files::landblock_name(problem.id));
  out.append(" ").append(printable(problem.path)).append(": ");
  switch (problem.kind) {
    case FileProblemKind::kUnreadable:
      out.append("unreadable: ").append(problem.message).append("\n");
      return;
    case FileProblemKind::kTooLarge: out.append(problem.message).append("\n"); return;
    case FileProblemKind::kNotInManifest:
      out.append("not listed in its manifest (left by an earlier bake, or added since)\n");
      return;
    // kEditedAfterBake leaves the switch for the longer message below; every other case returns
    // inside it.
    case FileProblemKind::kEditedAfterBake: break;
  }
  out.append("edited after the bake: the file has ")
      .append(count(problem.file_lines, "line", "lines"))
      .append(", SHA-256 ")
      .append(problem.file_sha256)
      .append("; its manifest row says ")
      .append(count(problem.manifest_lines, "line", "lines"))
      .append(", SHA-256 ")
      .append(problem.manifest_sha256)
      .append("\n");
}

void append_summary(std::string& out, const DiffSummary& s, bool files_read) {
  out.append("summary: ").append(std::to_string(s.compared)).append(" compared: ");
  out.append(std::to_string(s.identical))
      .append(files_read ? " identical, " : " identical by manifest (files not read), ");
  out.append(std::to_string(s.drifted())).append(" drifted (");
  out.append(std::to_string(s.drifted_text)).append(" text, ");
  out.append(std::to_string(s.drifted_bits)).append(" bits only), ");
  out.append(std::to_string(s.unreadable)).append(" unreadable; ");
  out.append(std::to_string(s.missing())).append(" missing (");
  out.append(std::to_string(s.only_in_a)).append(" only in A, ");
  out.append(std::to_string(s.only_in_b)).append(" only in B); ");
  out.append(count(s.file_problems, "file problem", "file problems")).append(", ");
  out.append(count(s.manifest_problems, "manifest problem", "manifest problems"));
  // The incomplete and float-form counts are added only when nonzero, so the usual summary line
  // stays shorter.
  if (s.incomplete > 0)
    out.append("; ").append(count(s.incomplete, "incomplete bake", "incomplete bakes"));
  if (s.float_form_only > 0)
    out.append("; ")
        .append(std::to_string(s.float_form_only))
        .append(" in another float form only");
  out.append("\n");
}

// Where the bakes came from, where that differs: first, since it explains what follows.
void append_provenance(std::string& out, const BakeDiff& diff) {
  for (const ProvenanceDifference& difference : diff.provenance.differences) {
    out.append(difference.what);
    // A one-row difference fits on one line; a group with several rows lists each key on its own
    // indented line.
    if (difference.keys.size() == 1) {
      out.append(": A ").append(printable(difference.a[0]));
      out.append(", B ").append(printable(difference.b[0])).append("\n");
      continue;
    }
    out.append(":\n");
    for (std::size_t i = 0; i < difference.keys.size(); ++i) {
      out.append("  ").append(difference.keys[i]).append(": A ").append(printable(difference.a[i]));
      out.append(", B ").append(printable(difference.b[i])).append("\n");
    }
  }
  for (const ProvenanceNote& note : diff.provenance.notes) {
    out.append(note.what).append(": A ").append(printable(note.a));
    out.append(", B ").append(printable(note.b)).append("\n");
  }
  // Printed only when exactly one side lacks provenance rows; when both lack them, nothing is
  // said.
  if (diff.a.provenance_unknown != diff.b.provenance_unknown) {
    out.append("provenance unknown for ").append(diff.a.provenance_unknown ? "A" : "B");
    out.append(": its manifest has no provenance rows (a bake of an older version)\n");
  }
}

// Every landblock that is not identical, once each, in id order.
std::vector<std::uint16_t> differing_ids(const BakeDiff& diff) {
  // One id can appear in several lists, for example a drifted landblock that also has a file
  // problem. The sort and unique leave it once, in id order.
  std::vector<std::uint16_t> ids(diff.only_in_a.begin(), diff.only_in_a.end());
  ids.insert(ids.end(), diff.only_in_b.begin(), diff.only_in_b.end());
  for (const LandblockDifference& difference : diff.drifted) ids.push_back(difference.id);
  for (const FileProblem& problem : diff.file_problems) ids.push_back(problem.id);
  ids.insert(ids.end(), diff.float_form_only.begin(), diff.float_form_only.end());
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

// Per member over every text drift: lines and the largest distance.
std::vector<MemberStat> member_totals(const BakeDiff& diff) {
  // Merges the per-landblock stats by member name in the order first seen, summing lines and
  // keeping the largest max_ulps. A member with no ulps in any landblock keeps nullopt.
  std::vector<MemberStat> totals;
  for (const LandblockDifference& difference : diff.drifted) {
    for (const MemberStat& stat : difference.members) {
      auto total = std::find_if(totals.begin(), totals.end(),
                                [&](const MemberStat& t) { return t.member == stat.member; });
      if (total == totals.end()) {
        totals.push_back({stat.member, 0, std::nullopt});
        total = std::prev(totals.end());
      }
      total->lines += stat.lines;
      if (stat.max_ulps) total->max_ulps = std::max(total->max_ulps.value_or(0), *stat.max_ulps);
    }
  }
  return totals;
}

}  // namespace

std::string render_text(const BakeDiff& diff, const TextOptions& options) {
  std::string out;
  // The name-only shape returns before any summary or detail.
  if (options.shape == TextShape::kNameOnly) {
    for (const std::uint16_t id : differing_ids(diff)) {
      out.append(landblock_files::landblock_name(id)).append("\n");
    }
    return out;
  }
  append_summary(out, diff.summary, diff.files_read);
  append_provenance(out, diff);
  append_side(out, "A", diff.a);
  append_side(out, "B", diff.b);
  for (const ManifestProblem& problem : diff.manifest_problems) {
    out.append("malformed manifest: ").append(printable(problem.path)).append(":");
    out.append(std::to_string(problem.line)).append(": ").append(problem.message);
    out.append("; ").append(side_name(problem.side));
    out.append("'s landblocks are the files it lists\n");
  }
  append_ids(out, "only in A:", diff.only_in_a);
  append_ids(out, "only in B:", diff.only_in_b);
  // Bits-only drifts are counted while the drifts are written, for the note printed after them.
  std::size_t bits_only = 0;
  for (const LandblockDifference& difference : diff.drifted) {
    if (difference.drift == Drift::kBits) ++bits_only;
    if (options.shape == TextShape::kStat) {
      append_heading(out, difference);
    } else {
      append_difference(out, difference);
    }
  }
  // Member totals over all landblocks appear only in the stat shape, and only when some text drift
  // exists.
  if (options.shape == TextShape::kStat && diff.summary.drifted_text > 0) {
    out.append("members over all text drift: ");
    append_member_stats(out, member_totals(diff));
    out.append("\n");
  }
  // The count of lines not kept is shown only in the full shape, the only shape that prints
  // individual lines.
  if (options.shape == TextShape::kFull && diff.lines_not_kept > 0) {
    out.append(count(diff.lines_not_kept, "more differing line", "more differing lines"))
        .append(" not shown (--max-lines)\n");
  }
  if (!diff.float_form_only.empty()) {
    out.append(count(diff.float_form_only.size(), "landblock differs", "landblocks differ"))
        .append(
            " only in the float form (each file holds its manifest row, and the rows' bit "
            "digests agree): ")
        .append(kFloatFormAdvice)
        .append("\n");
    append_ids(out, "float form only:", diff.float_form_only);
  }
  if (bits_only > 0) {
    out.append(count(bits_only, "landblock drifted", "landblocks drifted"))
        .append(" in bits only (the files are equal, the manifests' bit digests are not): ")
        .append(kBitsOnlyAdvice)
        .append("\n");
  }
  if (!diff.file_problems.empty()) {
    out.append("files that disagree with their manifest or cannot be read:\n");
    for (const FileProblem& problem : diff.file_problems) append_file_problem(out, problem);
  }
  return out;
}

}  // namespace ostrevane::diff
