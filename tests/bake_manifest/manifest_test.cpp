#include "bake_manifest/manifest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "digest/sha256.h"
#include "test_support.h"

namespace ostrevane::bake_manifest {
namespace {

const std::string kA(64, 'a');
const std::string kB(64, 'b');
const std::string kC(64, 'c');

Manifest two_rows() { return make_manifest({{0x00AB, 3, kA, kB}, {0xA9B4, 0, kC, kA}}, "system"); }

Manifest with_provenance() {
  Manifest manifest = two_rows();
  manifest.provenance = {{"tool_version", "1.2.3"},
                         {"cell_path", "C:\\worlds\\a\tb\nc\r.dat"},
                         {"cpu_maths_features", ""},
                         {"a_later_key", "kept"}};
  return manifest;
}

TEST(Manifest, FormatsRowsThenAllThenMaths) {
  const Manifest manifest = two_rows();
  // The all row digests "0xXXYY\t<digest>\n" per landblock, as cut -f1,3 would give them.
  const std::string text_column = "0x00AB\t" + kA + "\n0xA9B4\t" + kC + "\n";
  const std::string bits_column = "0x00AB\t" + kB + "\n0xA9B4\t" + kA + "\n";
  EXPECT_EQ(format_manifest(manifest),
            "0x00AB\t3\t" + kA + "\t" + kB + "\n" +      //
                "0xA9B4\t0\t" + kC + "\t" + kA + "\n" +  //
                "all\t3\t" + digest::to_hex(digest::sha256(text_column)) + "\t" +
                digest::to_hex(digest::sha256(bits_column)) + "\nmaths\tsystem\n");
}

TEST(Manifest, ParsesWhatItFormats) {
  for (const Manifest& manifest :
       {two_rows(), make_manifest({}, "portable"),
        make_manifest({{0x0000, 4294967295u, kA, kA}, {0xFFFF, 1, kB, kB}}, "system"),
        with_provenance()}) {
    const auto parsed = parse_manifest(format_manifest(manifest));
    ASSERT_TRUE(parsed) << parsed.error().line << ": " << parsed.error().message;
    EXPECT_EQ(*parsed, manifest);
  }
}

// Provenance rows follow the maths row; their values are escaped so that a path holding tabs,
// line ends or backslashes stays one row, and the rows above them are those of any bake.
TEST(Manifest, ProvenanceRowsFollowTheMathsRowEscaped) {
  const Manifest manifest = with_provenance();
  const std::string text = format_manifest(manifest);
  EXPECT_TRUE(text.starts_with(format_manifest(two_rows())));
  EXPECT_TRUE(text.ends_with(
      "maths\tsystem\ntool_version\t1.2.3\ncell_path\tC:\\\\worlds\\\\a\\tb\\nc\\r.dat\n"
      "cpu_maths_features\t\na_later_key\tkept\n"));
  ASSERT_NE(find_field(manifest, "cell_path"), nullptr);
  EXPECT_EQ(*find_field(manifest, "cell_path"), "C:\\worlds\\a\tb\nc\r.dat");
  EXPECT_EQ(find_field(manifest, "portal_path"), nullptr);
}

TEST(Manifest, MalformedRowsNameTheirLine) {
  const std::string good = format_manifest(two_rows());
  const std::string row1 = "0x00AB\t3\t" + kA + "\t" + kB + "\n";
  const std::string row2 = "0xA9B4\t0\t" + kC + "\t" + kA + "\n";
  const std::string tail = good.substr(row1.size() + row2.size());
  struct Case {
    std::string text;
    std::size_t line;
  };
  const Case cases[] = {
      {"", 1},                                                      // no all row
      {row1 + row2, 3},                                             // no all row
      {row1 + row2 + tail.substr(0, tail.find("maths")), 4},        // no maths row
      {good.substr(0, good.size() - 1), 4},                         // no final line feed
      {good + "extra\n", 5},                                        // not a provenance row
      {"0xa9b4\t0\t" + kC + "\t" + kA + "\n" + tail, 1},            // lower-case id
      {"0xA9B\t0\t" + kC + "\t" + kA + "\n" + tail, 1},             // short id
      {"0xA9B4\t-1\t" + kC + "\t" + kA + "\n" + tail, 1},           // negative count
      {"0xA9B4\t01\t" + kC + "\t" + kA + "\n" + tail, 1},           // leading zero
      {"0xA9B4\t4294967296\t" + kC + "\t" + kA + "\n" + tail, 1},   // count beyond 32 bits
      {"0xA9B4\t0\t" + kC.substr(1) + "\t" + kA + "\n" + tail, 1},  // short digest
      {"0xA9B4\t0\t" + kC + "\t" + std::string(64, 'G') + "\n" + tail, 1},
      {"0xA9B4 0 " + kC + " " + kA + "\n" + tail, 1},       // spaces, not tabs
      {"0xA9B4\t0\t" + kC + "\t" + kA + "\t\n" + tail, 1},  // a fifth column
      {row2 + row1 + tail, 2},                              // out of id order
      {row1 + row1 + tail, 2},                              // repeated
      {row1 + tail, 2},                                     // all row disagrees with the rows
      {row1 + row2 + "all\t3\t" + kA + "\n" + tail.substr(tail.find("maths")), 3},
      {row1 + row2 + tail.substr(0, tail.find("maths")) + "maths\tfast\n", 4},
      {good + "os\tlinux\nos\tlinux\n", 6},                         // a provenance key twice
      {good + "OS\tlinux\n", 5},                                    // not a key
      {good + "os\tlinux\tx\n", 5},                                 // three columns
      {good + "os\tlin\\x\n", 5},                                   // unknown escape
      {good + "os\tlinux\\\n", 5},                                  // backslash at the end
      {good + "os\t" + std::string(8193, 'x') + "\n", 5},           // value too long
      {good.substr(0, good.size() - 1) + "\r\n", 4},                // CR LF line ends
      {row1 + row2 + tail.substr(0, tail.find('\n')) + "\r\n", 3},  // CR on the all row
  };
  for (const Case& c : cases) {
    const auto parsed = parse_manifest(c.text);
    ASSERT_FALSE(parsed) << c.text;
    EXPECT_EQ(parsed.error().line, c.line) << c.text << parsed.error().message;
    EXPECT_FALSE(parsed.error().message.empty());
  }
}

// A bake directory's manifest file read as untrusted: absent, good, malformed, too long, or
// something that is not a regular file where the manifest should be.
TEST(ManifestFile, ReadsWhatIsThereAndSaysWhatIsWrong) {
  testing::TempDir dir;
  const std::string directory = dir.path().string();
  auto absent = read_manifest_file(directory);
  ASSERT_TRUE(absent);
  EXPECT_FALSE(absent->present);
  EXPECT_EQ(absent->path, directory + "/manifest.tsv");

  ASSERT_TRUE(write_manifest_file(directory, two_rows()));
  auto good = read_manifest_file(directory);
  ASSERT_TRUE(good);
  EXPECT_TRUE(good->present);
  ASSERT_TRUE(good->manifest);
  EXPECT_EQ(*good->manifest, two_rows());
  EXPECT_FALSE(good->problem);

  const std::string text = format_manifest(two_rows());
  std::ofstream(dir.path() / "manifest.tsv", std::ios::binary | std::ios::trunc)
      << text.substr(0, text.size() - 1);
  auto malformed = read_manifest_file(directory);
  ASSERT_TRUE(malformed);
  EXPECT_TRUE(malformed->present);
  EXPECT_FALSE(malformed->manifest);
  ASSERT_TRUE(malformed->problem);
  EXPECT_EQ(malformed->problem->line, 4u);

  // Longer than any manifest a bake writes: only kMaxManifestLength + 1 bytes are read.
  {
    std::ofstream out(dir.path() / "manifest.tsv", std::ios::binary | std::ios::trunc);
    const std::string row = "0xA9B4\t0\t" + kC + "\t" + kA + "\n";
    for (std::size_t written = 0; written <= kMaxManifestLength; written += row.size()) out << row;
  }
  auto long_one = read_manifest_file(directory);
  ASSERT_TRUE(long_one);
  ASSERT_TRUE(long_one->problem);
  EXPECT_NE(long_one->problem->message.find("longer than any manifest"), std::string::npos);

  std::filesystem::remove(dir.path() / "manifest.tsv");
  std::filesystem::create_directory(dir.path() / "manifest.tsv");
  auto directory_there = read_manifest_file(directory);
  ASSERT_FALSE(directory_there);
  EXPECT_EQ(directory_there.error().text(), "not a regular file");
}

}  // namespace
}  // namespace ostrevane::bake_manifest
