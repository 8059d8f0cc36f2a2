/*
 * Tests the line-by-line comparison of two files: each case writes both texts to a temporary
 * directory, opens them with FileReader and checks that compare_files gives the first differing
 * line's number, each file's line count and digest, and the two differing lines, with whether each
 * ended in a line feed or was cut short. Identical files and scan_file on a single file are
 * covered too.
 */
#include "diff/file_compare.h"

#include <gtest/gtest.h>

#include "diff/bake_dir.h"
#include "landblock_files/placement_line.h"
#include "test_support.h"

namespace ostrevane::diff {
namespace {

using diff::testing::spill;

// The line one side should report; the defaults describe a whole line ended by a line feed, so
// most cases give only its text.
struct Expected {
  std::string text;
  bool terminated = true;
  bool truncated = false;
};

// Writes both texts and compares them as files.
FileComparison compare(const std::string& a, const std::string& b) {
  ostrevane::testing::TempDir dir;
  spill(dir.path() / "a", a);
  spill(dir.path() / "b", b);
  auto file_a = FileReader::open((dir.path() / "a").string());
  auto file_b = FileReader::open((dir.path() / "b").string());
  EXPECT_TRUE(file_a && file_b);
  auto result = compare_files(*file_a, *file_b, true, true);
  EXPECT_TRUE(result);
  // The digests cover each whole file, not just the part read up to the first difference.
  EXPECT_EQ(result->a.digest, digest::sha256(a));
  EXPECT_EQ(result->b.digest, digest::sha256(b));
  return std::move(*result);
}

void expect_line(const std::optional<SideLine>& actual, const std::optional<Expected>& expected,
                 const std::string& name) {
  // ASSERT stops here when only one side has a line, so the member checks below never read an
  // empty optional.
  ASSERT_EQ(actual.has_value(), expected.has_value()) << name;
  if (!actual) return;
  EXPECT_EQ(actual->text, expected->text) << name;
  EXPECT_EQ(actual->terminated, expected->terminated) << name;
  EXPECT_EQ(actual->truncated, expected->truncated) << name;
}

// 200 lines of 400 bytes: line 164 spans the end of the first 64 KiB read.
std::string long_file() {
  std::string text;
  for (int i = 1; i <= 200; ++i) {
    std::string line = "line " + std::to_string(i);
    line.resize(399, '.');
    text += line + "\n";
  }
  return text;
}

TEST(FileCompare, FindsTheFirstDifferingLineAndCountsBothFiles) {
  const std::string big = long_file();
  std::string big_changed = big;
  big_changed[65540] = '#';  // line 164, its 341st byte, in the second read
  // The expected text leaves out the line feed, as the reported lines do.
  std::string line_164 = big.substr(163 * 400, 399);
  std::string line_164_changed = line_164;
  line_164_changed[340] = '#';
  const std::string long_a = std::string(1000, 'a') + "X\n";
  const std::string long_b = std::string(1000, 'a') + "Y\n";
  // The two long lines differ only at byte 1000, yet both report the same first
  // kMaxPlacementLineLength+1 bytes, marked truncated; A's following "z\n" still counts as its
  // second line.
  const std::string kept(landblock_files::kMaxPlacementLineLength + 1, 'a');

  const struct {
    const char* name;
    std::string a;
    std::string b;
    std::uint64_t line;
    std::uint64_t lines_a;
    std::uint64_t lines_b;
    std::optional<Expected> line_a;
    std::optional<Expected> line_b;
  } cases[] = {
      {"first byte", "ab\ncd\n", "xb\ncd\n", 1, 2, 2, Expected{"ab"}, Expected{"xb"}},
      {"at a line feed", "ab\ncd\n", "abc\ncd\n", 1, 2, 2, Expected{"ab"}, Expected{"abc"}},
      {"a line added", "ab\ncd\n", "ab\ncd\nef\n", 3, 2, 3, std::nullopt, Expected{"ef"}},
      {"a line removed", "ab\ncd\n", "ab\n", 2, 2, 1, Expected{"cd"}, std::nullopt},
      {"empty and one line", "", "x\n", 1, 0, 1, std::nullopt, Expected{"x"}},
      {"no last line feed", "x", "x\n", 1, 1, 1, Expected{"x", false}, Expected{"x"}},
      {"unterminated lines", "a\nbc", "a\nbd", 2, 2, 2, Expected{"bc", false},
       Expected{"bd", false}},
      {"second read", big, big_changed, 164, 200, 200, Expected{line_164},
       Expected{line_164_changed}},
      {"too long", long_a + "z\n", long_b, 1, 2, 1, Expected{kept, true, true},
       Expected{kept, true, true}},
  };
  for (const auto& c : cases) {
    const FileComparison result = compare(c.a, c.b);
    // Every case's texts differ, so none may be reported identical.
    EXPECT_FALSE(result.identical) << c.name;
    EXPECT_EQ(result.line, c.line) << c.name;
    EXPECT_EQ(result.a.lines, c.lines_a) << c.name;
    EXPECT_EQ(result.b.lines, c.lines_b) << c.name;
    expect_line(result.line_a, c.line_a, std::string(c.name) + " A");
    expect_line(result.line_b, c.line_b, std::string(c.name) + " B");
  }
}

TEST(FileCompare, IdenticalFilesCountTheirLines) {
  const struct {
    std::string text;
    std::uint64_t lines;
  } cases[] = {{"", 0}, {"\n", 1}, {"a\nb", 2}, {"a\nb\n", 2}, {long_file(), 200}};
  for (const auto& c : cases) {
    const FileComparison result = compare(c.text, c.text);
    EXPECT_TRUE(result.identical) << c.text;
    EXPECT_EQ(result.a.lines, c.lines) << c.text;
    EXPECT_EQ(result.b.lines, c.lines) << c.text;
    // Identical files report no line from either side.
    EXPECT_FALSE(result.line_a || result.line_b);
  }
}

TEST(FileCompare, ScanCountsAndHashesOneFile) {
  ostrevane::testing::TempDir dir;
  // The unterminated "tail" after the 200 lines is the 201st line.
  const std::string text = long_file() + "tail";
  spill(dir.path() / "f", text);
  auto file = FileReader::open((dir.path() / "f").string());
  ASSERT_TRUE(file);
  const auto facts = scan_file(*file);
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->lines, 201u);
  EXPECT_EQ(facts->digest, digest::sha256(text));
}

}  // namespace
}  // namespace ostrevane::diff
