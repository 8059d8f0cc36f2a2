// The text and JSON reports of a diff built by hand.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "diff/json_report.h"
#include "diff/text_report.h"

namespace ostrevane::diff {
namespace {

const std::string kLineA =
    "{\"obj_id\":\"0x01000022\",\"x\":20.428402,\"y\":100.679962,\"z\":251.578308,"
    "\"qw\":0.593008,\"qx\":0.000000,\"qy\":0.000000,\"qz\":0.805196,\"scale\":0.783399,"
    "\"source_cell_x\":0,\"source_cell_y\":5,\"source_obj_idx\":1}";
const std::string kLineB =
    "{\"obj_id\":\"0x01000023\",\"x\":20.428412,\"y\":100.679962,\"z\":251.578308,"
    "\"qw\":0.593008,\"qx\":0.000000,\"qy\":0.000000,\"qz\":0.805196,\"scale\":0.783399,"
    "\"source_cell_x\":0,\"source_cell_y\":5,\"source_obj_idx\":1}";
const std::string kDigestA(64, 'a');
const std::string kDigestB(64, 'b');

// Every kind of finding once.
BakeDiff every_finding() {
  BakeDiff diff;
  diff.a = {"out/one", true, "system", 7};
  diff.b = {"out/two", true, "portable", 4};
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
  line.members = {{"obj_id", "0x01000022", "0x01000023", std::nullopt},
                  {"x", "20.428402", "20.428412", "0.000010"}};
  text.first_difference = line;

  LandblockDifference bits;
  bits.id = 0xA9B5;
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
  bad.a = SideLine{"nonsense\x1b[31m\xff", false, false};
  bad.malformed = {{Side::kA, "out/one/0xA9B6.scenery.jsonl", 2, 1, "expected '{'"}};
  malformed.first_difference = bad;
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
  FileProblem unreadable;
  unreadable.id = 0xA9B8;
  unreadable.side = Side::kB;
  unreadable.path = "out/two/0xA9B8.scenery.jsonl";
  unreadable.message = "Permission denied (os error 13)";
  diff.file_problems = {edited, unreadable};
  diff.manifest_problems = {{Side::kB, "out/two/manifest.tsv", 3, "the all row is missing"}};
  diff.summary = {3, 0, 2, 1, 1, 4, 1, 2, 1};
  return diff;
}

TEST(TextReport, SaysEachFindingOnItsOwnLines) {
  const std::string expected =
      "A: out/one: 7 landblocks from its manifest (system maths)\n"
      "B: out/two: 4 landblocks from its manifest (portable maths)\n"
      "A was baked with system maths, B with portable maths\n"
      "malformed manifest: out/two/manifest.tsv:3: the all row is missing; B's landblocks are "
      "the files it lists\n"
      "only in A: 0x0001-0x0003 0x0005\n"
      "only in B: 0xFFFF\n"
      "LB 0xA9B4: 45 vs 46 lines\n"
      "  line 12:\n"
      "    A: " +
      kLineA +
      "\n"
      "    B: " +
      kLineB +
      "\n"
      "    obj_id: 0x01000022 -> 0x01000023\n"
      "    x: 20.428402 -> 20.428412 (B - A = +0.000010)\n"
      "LB 0xA9B5: 3 vs 3 lines, equal text, bits differ (drift under six decimals)\n"
      "  bits A: " +
      kDigestA +
      "\n"
      "  bits B: " +
      kDigestB +
      "\n"
      "LB 0xA9B6: 2 vs 1 lines\n"
      "  line 2:\n"
      "    A: nonsense\\x1B[31m\xEF\xBF\xBD [no line feed]\n"
      "    B: [end of file]\n"
      "    A is not a placement line: out/one/0xA9B6.scenery.jsonl:2: byte 1: expected '{'\n"
      "files that disagree with their manifest or cannot be read:\n"
      "  A 0xA9B7 out/one/0xA9B7.scenery.jsonl: edited after the bake: the file has 4 lines, "
      "SHA-256 " +
      kDigestB + "; its manifest row says 3 lines, SHA-256 " + kDigestA +
      "\n"
      "  B 0xA9B8 out/two/0xA9B8.scenery.jsonl: unreadable: Permission denied (os error 13)\n"
      "summary: 3 compared: 0 identical, 3 drifted (2 text, 1 bits only), 1 unreadable; "
      "5 missing (4 only in A, 1 only in B); 2 file problems, 1 manifest problem\n";
  EXPECT_EQ(render_text(every_finding()), expected);
}

TEST(TextReport, IdenticalBakesGiveTheSidesAndTheSummary) {
  BakeDiff diff;
  diff.a = {"run1", false, "", 169};
  diff.b = {"run2", false, "", 169};
  diff.summary.compared = diff.summary.identical = 169;
  EXPECT_EQ(render_text(diff),
            "A: run1: 169 landblock files, no manifest\n"
            "B: run2: 169 landblock files, no manifest\n"
            "summary: 169 compared: 169 identical, 0 drifted (0 text, 0 bits only), 0 "
            "unreadable; 0 missing (0 only in A, 0 only in B); 0 file problems, 0 manifest "
            "problems\n");
}

TEST(JsonReport, HoldsEveryFindingAsData) {
  const std::string text = render_json(every_finding());
  ASSERT_TRUE(text.ends_with("}\n"));
  const nlohmann::json report = nlohmann::json::parse(text);

  EXPECT_EQ(report["identical"], false);
  EXPECT_EQ(report["a"],
            nlohmann::json::parse(
                R"({"path":"out/one","manifest":true,"maths":"system","landblocks":7})"));
  EXPECT_EQ(report["b"]["maths"], "portable");
  EXPECT_EQ(report["maths_differ"], true);
  EXPECT_EQ(report["only_in_a"], nlohmann::json::parse(R"(["0x0001","0x0002","0x0003","0x0005"])"));
  EXPECT_EQ(report["only_in_b"], nlohmann::json::parse(R"(["0xFFFF"])"));

  const nlohmann::json& drifted = report["drifted"];
  ASSERT_EQ(drifted.size(), 3u);
  EXPECT_EQ(drifted[0]["landblock"], "0xA9B4");
  EXPECT_EQ(drifted[0]["drift"], "text");
  EXPECT_EQ(drifted[0]["lines_a"], 45);
  EXPECT_EQ(drifted[0]["lines_b"], 46);
  const nlohmann::json& first = drifted[0]["first_difference"];
  EXPECT_EQ(first["line"], 12);
  EXPECT_EQ(first["a"]["text"], kLineA);
  EXPECT_EQ(first["b"]["line_feed"], true);
  // Values and differences stay the text of the lines.
  EXPECT_EQ(first["members"], nlohmann::json::parse(R"([
      {"member":"obj_id","a":"0x01000022","b":"0x01000023","b_minus_a":null},
      {"member":"x","a":"20.428402","b":"20.428412","b_minus_a":"0.000010"}])"));
  EXPECT_EQ(drifted[1], nlohmann::json::parse(R"({"landblock":"0xA9B5","drift":"bits",
      "lines_a":3,"lines_b":3,"bits_a":")" + kDigestA +
                                              R"(","bits_b":")" + kDigestB + "\"}"));
  // Bytes that are not UTF-8 become U+FFFD; the file that ended has no line.
  EXPECT_EQ(drifted[2]["first_difference"]["a"]["text"], "nonsense\x1b[31m\xEF\xBF\xBD");
  EXPECT_TRUE(drifted[2]["first_difference"]["b"].is_null());
  EXPECT_EQ(drifted[2]["first_difference"]["malformed"], nlohmann::json::parse(R"([
      {"side":"A","path":"out/one/0xA9B6.scenery.jsonl","line":2,"column":1,
       "message":"expected '{'"}])"));

  const nlohmann::json& problems = report["file_problems"];
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0]["problem"], "edited_after_bake");
  EXPECT_EQ(problems[0]["manifest_lines"], 3);
  EXPECT_EQ(problems[0]["file_lines"], 4);
  EXPECT_EQ(problems[0]["file_sha256"], kDigestB);
  EXPECT_EQ(problems[1], nlohmann::json::parse(R"json({"landblock":"0xA9B8","side":"B",
      "path":"out/two/0xA9B8.scenery.jsonl","problem":"unreadable",
      "message":"Permission denied (os error 13)"})json"));
  EXPECT_EQ(report["manifest_problems"], nlohmann::json::parse(R"([{"side":"B",
      "path":"out/two/manifest.tsv","line":3,"message":"the all row is missing"}])"));
  EXPECT_EQ(report["summary"], nlohmann::json::parse(R"({"compared":3,"identical":0,
      "drifted":3,"drifted_text":2,"drifted_bits":1,"unreadable":1,"missing":5,"only_in_a":4,
      "only_in_b":1,"file_problems":2,"manifest_problems":1})"));
}

TEST(JsonReport, ASideWithoutManifestHasNoMaths) {
  BakeDiff diff;
  diff.a = {"run1", false, "", 0};
  diff.b = {"run2", true, "system", 0};
  const nlohmann::json report = nlohmann::json::parse(render_json(diff));
  EXPECT_TRUE(report["a"]["maths"].is_null());
  EXPECT_EQ(report["maths_differ"], false);
  EXPECT_EQ(report["identical"], true);
  EXPECT_EQ(report["drifted"], nlohmann::json::array());
}

}  // namespace
}  // namespace ostrevane::diff
