// The text and JSON reports of a diff built by hand.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "diff/json_report.h"
#include "diff/text_report.h"

namespace ostrevane::diff {
namespace {

// kLineB differs from this line only in obj_id's last digit and in x, which is 0.000010 larger.
const std::string kLineA =
    "{\"obj_id\":\"0x01000022\",\"x\":20.428402,\"y\":100.679962,\"z\":251.578308,"
    "\"qw\":0.593008,\"qx\":0.000000,\"qy\":0.000000,\"qz\":0.805196,\"scale\":0.783399,"
    "\"source_cell_x\":0,\"source_cell_y\":5,\"source_obj_idx\":1}";
const std::string kLineB =
    "{\"obj_id\":\"0x01000023\",\"x\":20.428412,\"y\":100.679962,\"z\":251.578308,"
    "\"qw\":0.593008,\"qx\":0.000000,\"qy\":0.000000,\"qz\":0.805196,\"scale\":0.783399,"
    "\"source_cell_x\":0,\"source_cell_y\":5,\"source_obj_idx\":1}";
// Two distinct 64-character digests, so each expected text shows which side's value lands where.
const std::string kDigestA(64, 'a');
const std::string kDigestB(64, 'b');

// Every kind of finding once.
BakeDiff every_finding() {
  BakeDiff diff;
  // The last flag is false here; when true, it makes the reports say that side's provenance is
  // unknown (see the older-version case below).
  diff.a = {"out/one", SideKind::kBake, "system", 7, false};
  diff.b = {"out/two", SideKind::kBake, "portable", 4, false};
  diff.provenance.differences = {{"different cell archive",
                                  {"cell_sha256", "cell_size"},
                                  {kDigestA, "107776"},
                                  {kDigestB, "8422"}},
                                 {"different maths", {"maths"}, {"system"}, {"portable"}}};
  diff.provenance.notes = {
      {"the same portal archive at another path", "/data/portal.dat", "/other/portal.dat"}};
  // The text report joins consecutive ids into ranges, so 1, 2, 3 and 5 read as "0x0001-0x0003
  // 0x0005".
  diff.only_in_a = {0x0001, 0x0002, 0x0003, 0x0005};
  diff.only_in_b = {0xFFFF};

  LandblockDifference text;
  text.id = 0xA9B4;
  text.lines_a = 45;
  text.lines_b = 46;
  LineDifference line;
  line.line = 12;
  line.a = SideLine{kLineA, false, true};
  line.b = SideLine{kLineB, false, true};
  // obj_id is not a float, so it has no B-minus-A text and no ulps; x has both, and the difference
  // stays the text "0.000010".
  line.members = {{"obj_id", "0x01000022", "0x01000023", std::nullopt, std::nullopt},
                  {"x", "20.428402", "20.428412", "0.000010", 5}};
  // Three lines differ but only one is kept in lines; together with lines_not_kept below, the full
  // report says "2 more differing lines not shown".
  text.differing_lines = 3;
  text.lines = {line};
  // Per-member totals over all differing lines, kept or not. So x's maximum of 168 ulps exceeds
  // the 5 shown on the one kept line.
  text.members = {{"obj_id", 1, std::nullopt}, {"x", 3, 168}};

  LandblockDifference bits;
  bits.id = 0xA9B5;
  // A bits-only drift has equal text, so it has no lines, only the two manifest digests.
  bits.drift = Drift::kBits;
  bits.lines_a = bits.lines_b = 3;
  bits.bits_a = kDigestA;
  bits.bits_b = kDigestB;

  LandblockDifference malformed;
  malformed.id = 0xA9B6;
  malformed.lines_a = 2;
  malformed.lines_b = 1;
  LineDifference bad;
  bad.line = 2;
  // Holds an escape character and a byte that is not UTF-8. The last flag is the line feed: false
  // renders as "[no line feed]", and bad.b is left empty, which renders as "[end of file]" and as
  // null in JSON.
  bad.a = SideLine{"nonsense\x1b[31m\xff", false, false};
  // Side, path, line, column and message; the text report prints them as "path:2: byte 1: expected
  // '{'".
  bad.malformed = {{Side::kA, "out/one/0xA9B6.scenery.jsonl", 2, 1, "expected '{'"}};
  malformed.differing_lines = 1;
  malformed.lines = {bad};
  diff.drifted = {text, bits, malformed};

  FileProblem edited;
  edited.id = 0xA9B7;
  edited.side = Side::kA;
  edited.path = "out/one/0xA9B7.scenery.jsonl";
  edited.kind = FileProblemKind::kEditedAfterBake;
  edited.manifest_lines = 3;
  edited.file_lines = 4;
  edited.manifest_sha256 = kDigestA;
  edited.file_sha256 = kDigestB;
  // No kind is set here, and both reports call this problem unreadable, so that is the default
  // kind, shown with its message.
  FileProblem unreadable;
  unreadable.id = 0xA9B8;
  unreadable.side = Side::kB;
  unreadable.path = "out/two/0xA9B8.scenery.jsonl";
  unreadable.message = "Permission denied (os error 13)";
  FileProblem unlisted;
  unlisted.id = 0xA9B9;
  unlisted.side = Side::kA;
  unlisted.path = "out/one/0xA9B9.scenery.jsonl";
  unlisted.kind = FileProblemKind::kNotInManifest;
  FileProblem huge;
  huge.id = 0xA9BA;
  huge.side = Side::kB;
  huge.path = "out/two/0xA9BA.scenery.jsonl";
  huge.kind = FileProblemKind::kTooLarge;
  // For a file refused as too large, the message is printed as given, after the path.
  huge.message = "refused: larger than 16 MiB, more than any landblock file a bake writes";
  diff.file_problems = {edited, unreadable, unlisted, huge};
  diff.manifest_problems = {{Side::kB, "out/two/manifest.tsv", 3, "the all row is missing"}};
  // In order: compared, identical, drifted text, drifted bits, unreadable, only in A, only in B,
  // file problems, manifest problems and incomplete. Drifted (2+1=3) and missing (4+1=5) are
  // derived from these by the reports.
  diff.summary = {3, 0, 2, 1, 1, 4, 1, 4, 1, 0};
  diff.lines_not_kept = 2;
  return diff;
}

// Shared by the full and stat shapes, which both lead with it.
const std::string kSummary =
    "summary: 3 compared: 0 identical, 3 drifted (2 text, 1 bits only), 1 unreadable; 5 missing "
    "(4 only in A, 1 only in B); 4 file problems, 1 manifest problem\n";
// A difference over several rows gets a heading with one indented row each, while a single-row
// difference fits on one line. Notes follow the differences, then the sides, the manifest problem
// and the missing ids.
const std::string kSides =
    "different cell archive:\n"
    "  cell_sha256: A " +
    kDigestA + ", B " + kDigestB +
    "\n"
    "  cell_size: A 107776, B 8422\n"
    "different maths: A system, B portable\n"
    "the same portal archive at another path: A /data/portal.dat, B /other/portal.dat\n"
    "A: out/one: 7 landblocks from its manifest (system maths)\n"
    "B: out/two: 4 landblocks from its manifest (portable maths)\n"
    "malformed manifest: out/two/manifest.tsv:3: the all row is missing; B's landblocks are "
    "the files it lists\n"
    "only in A: 0x0001-0x0003 0x0005\n"
    "only in B: 0xFFFF\n";
// Printed once, after all drifted landblocks, when any drift is in bits only.
const std::string kBitsOnly =
    "1 landblock drifted in bits only (the files are equal, the manifests' bit digests are not): "
    "to name the placements and members, bake both sides with --floats exact and diff again\n";
const std::string kFileProblems =
    "files that disagree with their manifest or cannot be read:\n"
    "  A 0xA9B7 out/one/0xA9B7.scenery.jsonl: edited after the bake: the file has 4 lines, "
    "SHA-256 " +
    kDigestB + "; its manifest row says 3 lines, SHA-256 " + kDigestA +
    "\n"
    "  B 0xA9B8 out/two/0xA9B8.scenery.jsonl: unreadable: Permission denied (os error 13)\n"
    "  A 0xA9B9 out/one/0xA9B9.scenery.jsonl: not listed in its manifest (left by an earlier "
    "bake, or added since)\n"
    "  B 0xA9BA out/two/0xA9BA.scenery.jsonl: refused: larger than 16 MiB, more than any "
    "landblock file a bake writes\n";

// Full shape: summary and sides, then each drifted landblock with its kept lines, the count of
// lines not kept, the bits advice and the file problems. In the text, ESC becomes the literal
// "\x1B" and the invalid byte becomes U+FFFD (EF BF BD).
TEST(TextReport, SaysEachFindingOnItsOwnLines) {
  const std::string expected =
      kSummary + kSides +
      "LB 0xA9B4: 45 vs 46 lines, 3 differing lines: obj_id in 1 line, x in 3 lines (at most 168 "
      "ulps)\n"
      "  line 12:\n"
      "    A: " +
      kLineA +
      "\n"
      "    B: " +
      kLineB +
      "\n"
      "    obj_id: 0x01000022 -> 0x01000023\n"
      "    x: 20.428402 -> 20.428412 (B - A = +0.000010, 5 ulps)\n"
      "LB 0xA9B5: 3 vs 3 lines, equal text, bits differ (drift under six decimals)\n"
      "  bits A: " +
      kDigestA +
      "\n"
      "  bits B: " +
      kDigestB +
      "\n"
      "LB 0xA9B6: 2 vs 1 lines, 1 differing line\n"
      "  line 2:\n"
      "    A: nonsense\\x1B[31m\xEF\xBF\xBD [no line feed]\n"
      "    B: [end of file]\n"
      "    A is not a placement line: out/one/0xA9B6.scenery.jsonl:2: byte 1: expected '{'\n"
      "2 more differing lines not shown (--max-lines)\n" +
      kBitsOnly + kFileProblems;
  EXPECT_EQ(render_text(every_finding()), expected);
}

TEST(TextReport, StatGivesCountsAndNameOnlyTheIds) {
  // Stat drops the per-line detail and adds one line of member totals over all text drift.
  const std::string stat =
      kSummary + kSides +
      "LB 0xA9B4: 45 vs 46 lines, 3 differing lines: obj_id in 1 line, x in 3 lines (at most 168 "
      "ulps)\n"
      "LB 0xA9B5: 3 vs 3 lines, equal text, bits differ (drift under six decimals)\n"
      "LB 0xA9B6: 2 vs 1 lines, 1 differing line\n"
      "members over all text drift: obj_id in 1 line, x in 3 lines (at most 168 ulps)\n" +
      kBitsOnly + kFileProblems;
  EXPECT_EQ(render_text(every_finding(), {TextShape::kStat}), stat);
  // Name-only lists every id named by any finding, sorted and one per line, with the only-in-A,
  // drifted, file-problem and only-in-B ids mixed together.
  EXPECT_EQ(render_text(every_finding(), {TextShape::kNameOnly}),
            "0x0001\n0x0002\n0x0003\n0x0005\n0xA9B4\n0xA9B5\n0xA9B6\n0xA9B7\n0xA9B8\n0xA9B9\n"
            "0xA9BA\n0xFFFF\n");
}

TEST(TextReport, IdenticalBakesGiveTheSummaryAndTheSides) {
  BakeDiff diff;
  // A determinism run has no manifest, so its maths is empty and its side line says it was
  // compared by its files.
  diff.a = {"run1", SideKind::kDeterminismRun, "", 169, false};
  diff.b = {"run2", SideKind::kDeterminismRun, "", 169, false};
  diff.summary.compared = diff.summary.identical = 169;
  EXPECT_EQ(
      render_text(diff),
      "summary: 169 compared: 169 identical, 0 drifted (0 text, 0 bits only), 0 "
      "unreadable; 0 missing (0 only in A, 0 only in B); 0 file problems, 0 manifest "
      "problems\n"
      "A: run1: 169 landblock files, no manifest: a determinism run, compared by its files\n"
      "B: run2: 169 landblock files, no manifest: a determinism run, compared by its files\n");
  // Trusting the manifests, the identical landblocks were not read; an interrupted bake says so.
  diff.files_read = false;
  diff.b = {"out", SideKind::kIncomplete, "", 169, false};
  diff.summary.incomplete = 1;
  const std::string text = render_text(diff);
  EXPECT_NE(text.find("169 identical by manifest (files not read)"), std::string::npos) << text;
  EXPECT_NE(text.find("problems; 1 incomplete bake\n"), std::string::npos) << text;
  EXPECT_NE(text.find("B: out: 169 landblock files, an incomplete bake (no manifest.tsv: the bake "
                      "was interrupted or is still running)\n"),
            std::string::npos)
      << text;
  // Every compared landblock is identical, yet identical() is false once a side is an incomplete
  // bake.
  EXPECT_FALSE(diff.identical());
  // A bake of an older version has no provenance rows.
  diff.a = {"old", SideKind::kBake, "system", 169, true};
  diff.b = {"new", SideKind::kBake, "system", 169, false};
  EXPECT_NE(render_text(diff).find("\nprovenance unknown for A: its manifest has no provenance "
                                   "rows (a bake of an older version)\nA: old: "),
            std::string::npos)
      << render_text(diff);
  EXPECT_EQ(nlohmann::json::parse(render_json(diff))["provenance"]["unknown"],
            nlohmann::json::parse(R"(["A"])"));
}

TEST(TextReport, FloatFormOnlyLandblocksAreNamedWithTheirAdvice) {
  BakeDiff diff;
  diff.a = {"six", SideKind::kBake, "system", 3, false};
  diff.b = {"exact", SideKind::kBake, "system", 3, false};
  diff.summary.compared = 3;
  diff.summary.identical = 1;
  // Counted apart from identical and drifted, so 1 identical and 2 in another float form make up
  // the 3 compared.
  diff.summary.float_form_only = 2;
  diff.float_form_only = {0x0102, 0x0103};
  const std::string text = render_text(diff);
  EXPECT_NE(text.find("manifest problems; 2 in another float form only\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("2 landblocks differ only in the float form (each file holds its manifest "
                      "row, and the rows' bit digests agree): to compare their text, bake both "
                      "sides with the same --floats\nfloat form only: 0x0102-0x0103\n"),
            std::string::npos)
      << text;
  // Only the float-form-only ids appear here, since no other finding names a landblock.
  EXPECT_EQ(render_text(diff, {.shape = TextShape::kNameOnly}), "0x0102\n0x0103\n");
  // These landblocks were not compared as text, so the bakes are not called identical even with no
  // drift.
  EXPECT_FALSE(diff.identical());
  const nlohmann::json report = nlohmann::json::parse(render_json(diff));
  EXPECT_EQ(report["float_form_only"], nlohmann::json::parse(R"(["0x0102","0x0103"])"));
  EXPECT_EQ(report["verdict"], "different");
}

TEST(JsonReport, HoldsEveryFindingAsData) {
  const std::string text = render_json(every_finding());
  // The JSON report ends with a line feed after its closing brace.
  ASSERT_TRUE(text.ends_with("}\n"));
  const nlohmann::json report = nlohmann::json::parse(text);

  EXPECT_EQ(report["identical"], false);
  EXPECT_EQ(report["verdict"], "different");
  // Compared as a whole object, so a side holds exactly these keys; manifest is true for a bake.
  EXPECT_EQ(report["a"], nlohmann::json::parse(R"({"path":"out/one","kind":"bake","manifest":true,
      "maths":"system","landblocks":7})"));
  EXPECT_EQ(report["b"]["maths"], "portable");
  // True here because A's maths is "system" and B's is "portable".
  EXPECT_EQ(report["maths_differ"], true);
  EXPECT_EQ(report["provenance"]["differences"][0],
            nlohmann::json::parse(R"({
      "what":"different cell archive","rows":[{"key":"cell_sha256","a":")" +
                                  kDigestA + R"(","b":")" + kDigestB + R"("},
      {"key":"cell_size","a":"107776","b":"8422"}]})"));
  EXPECT_EQ(report["provenance"]["differences"][1]["what"], "different maths");
  EXPECT_EQ(report["provenance"]["notes"][0]["a"], "/data/portal.dat");
  // An empty array, not a missing key, when both sides have provenance rows.
  EXPECT_EQ(report["provenance"]["unknown"], nlohmann::json::array());
  EXPECT_EQ(report["only_in_a"], nlohmann::json::parse(R"(["0x0001","0x0002","0x0003","0x0005"])"));
  EXPECT_EQ(report["only_in_b"], nlohmann::json::parse(R"(["0xFFFF"])"));

  const nlohmann::json& drifted = report["drifted"];
  ASSERT_EQ(drifted.size(), 3u);
  EXPECT_EQ(drifted[0]["landblock"], "0xA9B4");
  EXPECT_EQ(drifted[0]["drift"], "text");
  EXPECT_EQ(drifted[0]["lines_a"], 45);
  EXPECT_EQ(drifted[0]["lines_b"], 46);
  EXPECT_EQ(drifted[0]["differing_lines"], 3);
  EXPECT_EQ(drifted[0]["members"], nlohmann::json::parse(R"([
      {"member":"obj_id","lines":1,"max_ulps":null},{"member":"x","lines":3,"max_ulps":168}])"));
  ASSERT_EQ(drifted[0]["lines"].size(), 1u);
  const nlohmann::json& first = drifted[0]["lines"][0];
  EXPECT_EQ(first["line"], 12);
  EXPECT_EQ(first["a"]["text"], kLineA);
  EXPECT_EQ(first["b"]["line_feed"], true);
  // Values and differences stay the text of the lines.
  EXPECT_EQ(first["members"], nlohmann::json::parse(R"([
      {"member":"obj_id","a":"0x01000022","b":"0x01000023","b_minus_a":null,"ulps":null},
      {"member":"x","a":"20.428402","b":"20.428412","b_minus_a":"0.000010","ulps":5}])"));
  // A bits drift carries its digests and the advice in place of lines and members.
  EXPECT_EQ(drifted[1],
            nlohmann::json::parse(R"({"landblock":"0xA9B5","drift":"bits",
      "lines_a":3,"lines_b":3,"bits_a":")" +
                                  kDigestA + R"(","bits_b":")" + kDigestB +
                                  R"(","advice":"to name the placements and members, )"
                                  R"(bake both sides with --floats exact and diff again"})"));
  // Bytes that are not UTF-8 become U+FFFD; the file that ended has no line.
  EXPECT_EQ(drifted[2]["lines"][0]["a"]["text"], "nonsense\x1b[31m\xEF\xBF\xBD");
  // The side whose file ended has null where a line object would be.
  EXPECT_TRUE(drifted[2]["lines"][0]["b"].is_null());
  EXPECT_EQ(drifted[2]["lines"][0]["malformed"], nlohmann::json::parse(R"([
      {"side":"A","path":"out/one/0xA9B6.scenery.jsonl","line":2,"column":1,
       "message":"expected '{'"}])"));

  const nlohmann::json& problems = report["file_problems"];
  ASSERT_EQ(problems.size(), 4u);
  EXPECT_EQ(problems[0]["problem"], "edited_after_bake");
  EXPECT_EQ(problems[0]["manifest_lines"], 3);
  EXPECT_EQ(problems[0]["file_lines"], 4);
  EXPECT_EQ(problems[0]["file_sha256"], kDigestB);
  EXPECT_EQ(problems[1], nlohmann::json::parse(R"json({"landblock":"0xA9B8","side":"B",
      "path":"out/two/0xA9B8.scenery.jsonl","problem":"unreadable",
      "message":"Permission denied (os error 13)"})json"));
  EXPECT_EQ(problems[2]["problem"], "not_in_manifest");
  EXPECT_EQ(problems[3]["problem"], "too_large");
  EXPECT_EQ(problems[3]["message"],
            "refused: larger than 16 MiB, more than any landblock file a bake writes");
  EXPECT_EQ(report["lines_not_kept"], 2);
  EXPECT_EQ(report["files_read"], true);
  EXPECT_EQ(report["manifest_problems"], nlohmann::json::parse(R"([{"side":"B",
      "path":"out/two/manifest.tsv","line":3,"message":"the all row is missing"}])"));
  // drifted 3 is 2 text + 1 bits, and missing 5 is 4 only in A + 1 only in B; float_form_only is 0
  // because every_finding leaves it unset.
  EXPECT_EQ(report["summary"], nlohmann::json::parse(R"({"compared":3,"identical":0,
      "drifted":3,"drifted_text":2,"drifted_bits":1,"unreadable":1,"missing":5,"only_in_a":4,
      "only_in_b":1,"file_problems":4,"manifest_problems":1,"incomplete":0,"float_form_only":0})"));
  // The verdict and the summary lead the document.
  const auto ordered = nlohmann::ordered_json::parse(text);
  EXPECT_EQ(ordered.begin().key(), "identical");
  EXPECT_EQ(std::next(ordered.begin()).key(), "verdict");
  EXPECT_EQ(std::next(ordered.begin(), 2).key(), "summary");
}

TEST(JsonReport, ASideWithoutManifestHasNoMaths) {
  BakeDiff diff;
  // A determinism run has no manifest, so its maths is given as empty.
  diff.a = {"run1", SideKind::kDeterminismRun, "", 0, false};
  diff.b = {"run2", SideKind::kBake, "system", 0, false};
  const nlohmann::json report = nlohmann::json::parse(render_json(diff));
  // With no manifest, the maths is null rather than empty, and a side without maths never counts
  // as differing from the other.
  EXPECT_TRUE(report["a"]["maths"].is_null());
  EXPECT_EQ(report["maths_differ"], false);
  // A diff with nothing found is identical, and its verdict then depends only on files_read.
  EXPECT_EQ(report["identical"], true);
  EXPECT_EQ(report["a"]["kind"], "determinism_run");
  EXPECT_EQ(report["verdict"], "identical");
  diff.files_read = false;
  EXPECT_EQ(nlohmann::json::parse(render_json(diff))["verdict"],
            "identical by manifest (files not read)");
  EXPECT_EQ(report["drifted"], nlohmann::json::array());
}

}  // namespace
}  // namespace ostrevane::diff
