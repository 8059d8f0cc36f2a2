#include "diff/text_report.h"

#include <span>

#include "dat/text_decode.h"
#include "landblock_files/landblock_file.h"
#include "landblock_files/placement_line.h"

namespace ostrevane::diff {

namespace {

// Valid UTF-8 as it is, other bytes as U+FFFD, control characters as \xNN.
std::string printable(std::string_view bytes) {
  const std::string text = dat::lossy_utf8(bytes);
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      constexpr char kHex[] = "0123456789ABCDEF";
      out.append("\\x").push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0xF]);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string count(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

void append_side(std::string& out, const char* name, const SideSummary& side) {
  out.append(name).append(": ").append(printable(side.path)).append(": ");
  if (side.manifest) {
    out.append(count(side.landblocks, "landblock", "landblocks"));
    out.append(" from its manifest (").append(side.maths).append(" maths)\n");
  } else {
    out.append(count(side.landblocks, "landblock file", "landblock files"));
    out.append(", no manifest\n");
  }
}

// Runs of consecutive ids as FIRST-LAST.
void append_ids(std::string& out, const char* label, std::span<const std::uint16_t> ids) {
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
  const bool zero = difference.find_first_not_of("0.") == std::string::npos;
  if (zero || difference.starts_with('-')) return difference;
  std::string rise(1, '+');
  return rise.append(difference);
}

void append_difference(std::string& out, const LandblockDifference& difference) {
  out.append("LB ").append(landblock_files::landblock_name(difference.id)).append(": ");
  out.append(std::to_string(difference.lines_a))
      .append(" vs ")
      .append(std::to_string(difference.lines_b))
      .append(" lines");
  if (difference.drift == Drift::kBits) {
    out.append(", equal text, bits differ (drift under six decimals)\n");
    out.append("  bits A: ").append(difference.bits_a).append("\n");
    out.append("  bits B: ").append(difference.bits_b).append("\n");
    return;
  }
  out.append("\n");
  if (!difference.first_difference) return;
  const LineDifference& line = *difference.first_difference;
  out.append("  line ").append(std::to_string(line.line)).append(":\n");
  append_line(out, "A", line.a);
  append_line(out, "B", line.b);
  for (const MemberDifference& member : line.members) {
    out.append("    ").append(member.member).append(": ").append(printable(member.a));
    out.append(" -> ").append(printable(member.b));
    if (member.b_minus_a)
      out.append(" (B - A = ").append(signed_difference(*member.b_minus_a)).append(")");
    out.append("\n");
  }
  for (const MalformedLine& malformed : line.malformed) {
    out.append("    ").append(side_name(malformed.side)).append(" is not a placement line: ");
    out.append(printable(malformed.path)).append(":").append(std::to_string(malformed.line));
    out.append(": byte ").append(std::to_string(malformed.column)).append(": ");
    out.append(malformed.message).append("\n");
  }
}

void append_file_problem(std::string& out, const FileProblem& problem) {
  out.append("  ")
      .append(side_name(problem.side))
      .append(" ")
      .append(landblock_files::landblock_name(problem.id));
  out.append(" ").append(printable(problem.path)).append(": ");
  if (problem.kind == FileProblemKind::kUnreadable) {
    out.append("unreadable: ").append(problem.message).append("\n");
    return;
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

void append_summary(std::string& out, const DiffSummary& s) {
  out.append("summary: ").append(std::to_string(s.compared)).append(" compared: ");
  out.append(std::to_string(s.identical)).append(" identical, ");
  out.append(std::to_string(s.drifted())).append(" drifted (");
  out.append(std::to_string(s.drifted_text)).append(" text, ");
  out.append(std::to_string(s.drifted_bits)).append(" bits only), ");
  out.append(std::to_string(s.unreadable)).append(" unreadable; ");
  out.append(std::to_string(s.missing())).append(" missing (");
  out.append(std::to_string(s.only_in_a)).append(" only in A, ");
  out.append(std::to_string(s.only_in_b)).append(" only in B); ");
  out.append(count(s.file_problems, "file problem", "file problems")).append(", ");
  out.append(count(s.manifest_problems, "manifest problem", "manifest problems")).append("\n");
}

}  // namespace

std::string render_text(const BakeDiff& diff) {
  std::string out;
  append_side(out, "A", diff.a);
  append_side(out, "B", diff.b);
  if (diff.maths_differ()) {
    out.append("A was baked with ").append(diff.a.maths).append(" maths, B with ");
    out.append(diff.b.maths).append(" maths\n");
  }
  for (const ManifestProblem& problem : diff.manifest_problems) {
    out.append("malformed manifest: ").append(printable(problem.path)).append(":");
    out.append(std::to_string(problem.line)).append(": ").append(problem.message);
    out.append("; ").append(side_name(problem.side));
    out.append("'s landblocks are the files it lists\n");
  }
  append_ids(out, "only in A:", diff.only_in_a);
  append_ids(out, "only in B:", diff.only_in_b);
  for (const LandblockDifference& difference : diff.drifted) append_difference(out, difference);
  if (!diff.file_problems.empty()) {
    out.append("files that disagree with their manifest or cannot be read:\n");
    for (const FileProblem& problem : diff.file_problems) append_file_problem(out, problem);
  }
  append_summary(out, diff.summary);
  return out;
}

}  // namespace ostrevane::diff
