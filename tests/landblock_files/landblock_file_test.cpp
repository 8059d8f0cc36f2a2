/*
 * Checks how landblock files are named and how one landblock's lines are written into an output
 * directory. The name test feeds ids through landblock_file_name and back through
 * landblock_of_file_name, and requires each near-miss name to be rejected. The write test opens an
 * OutputFiles on a directory, writes a LandblockLines through it and reads the bytes back with
 * slurp. It then makes a second write fail, in the way permissions_stop_writes selects, and checks
 * that the error report gives the file's full path and the system's cause.
 */
#include "landblock_files/landblock_file.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <sstream>

#include "test_support.h"

namespace ostrevane::landblock_files {
namespace {

TEST(LandblockFile, NamesHaveFourUpperCaseDigitsAndReadBack) {
  EXPECT_EQ(landblock_name(0x00AB), "0x00AB");
  EXPECT_EQ(landblock_file_name(0x00AB), "0x00AB.scenery.jsonl");
  EXPECT_EQ(landblock_file_name(0xA3AE), "0xA3AE.scenery.jsonl");
  for (const std::uint16_t id :
       std::initializer_list<std::uint16_t>{0x0000, 0x00AB, 0xA3AE, 0xFFFF}) {
    // Round trip: the parser must return exactly the id the writer formatted, including both ends
    // of the 16-bit range.
    EXPECT_EQ(landblock_of_file_name(landblock_file_name(id)), id);
  }
  for (const char* other :
       {"0xa3ae.scenery.jsonl", "0xA3AE.scenery.json", "0xA3AE", "manifest.tsv",
        "0x0A3AE.scenery.jsonl", "1xA3AE.scenery.jsonl", "0xA3AG.scenery.jsonl", ""}) {
    // Each name is off from a valid one in a single way, such as a lower-case digit, a wrong or
    // missing extension, five digits, a wrong prefix, a non-hex digit or nothing at all, so each
    // must give nullopt.
    EXPECT_EQ(landblock_of_file_name(other), std::nullopt) << other;
  }
}

// Whether a directory's permissions stop this process from creating files in it: not for root,
// and not on Windows, where no permission bit of a directory stops its owner.
bool permissions_stop_writes() {
#ifdef _WIN32
  return false;
#else
  // A process whose effective user is root passes directory permission checks, so for root the
  // read-only directory case below would not fail.
  return ::geteuid() != 0;
#endif
}

std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(LandblockFile, WritesTheLinesOrFailsWithItsPath) {
  ostrevane::testing::TempDir temp;
  const std::filesystem::path dir = temp.path() / "out";
  std::filesystem::create_directories(dir);
  const LandblockLines lines{0xA9B4, "l1\nl2\n", 2};
  // A directory that is not there fails at opening, named as given.
  const auto missing = OutputFiles::open(dir.string() + "/missing");
  ASSERT_FALSE(missing);
  // The first entry of the error chain is the path exactly as it was passed in, with "/missing"
  // appended as given.
  EXPECT_EQ(missing.error().chain().front(), "open directory " + dir.string() + "/missing");
  const auto out = OutputFiles::open(dir.string());
  ASSERT_TRUE(out);
  ASSERT_TRUE(write_landblock_file(*out, lines));
  EXPECT_EQ(slurp(dir / "0xA9B4.scenery.jsonl"), "l1\nl2\n");

  const std::string path = dir.string() + "/0xA9B5.scenery.jsonl";
  const LandblockLines other{0xA9B5, "l\n", 1};
  // Where permission bits cannot stop the write, a directory takes the file's name instead, which
  // fails for any user. The return keeps the read-only case below to processes that permissions do
  // stop.
  if (!permissions_stop_writes()) {
    // A directory where the file should be stops everyone.
    std::filesystem::create_directories(dir / "0xA9B5.scenery.jsonl");
    auto written = write_landblock_file(*out, other);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().report(),
              "write " + path + "\n\nCaused by:\n    Is a directory (os error 21)");
    return;
  }
  std::filesystem::permissions(
      dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  auto written = write_landblock_file(*out, other);
  // Restores the owner's bits before any assertion can end the test, so the temporary directory
  // can still be cleaned up.
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add);
  ASSERT_FALSE(written);
  // The report is the context line naming the path, a blank line, then "Caused by:" and the
  // indented system message.
  EXPECT_EQ(written.error().report(),
            "write " + path + "\n\nCaused by:\n    Permission denied (os error 13)");
}

}  // namespace
}  // namespace ostrevane::landblock_files
