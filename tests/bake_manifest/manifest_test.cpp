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
        make_manifest({{0x0000, 4294967295u, kA, kA}, {0xFFFF, 1, kB, kB}}, "system")}) {
    const auto parsed = parse_manifest(format_manifest(manifest));
    ASSERT_TRUE(parsed) << parsed.error().line << ": " << parsed.error().message;
    EXPECT_EQ(*parsed, manifest);
  }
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
      {good + "extra\n", 5},                                        // a row after the maths row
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
