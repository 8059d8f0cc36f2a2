/*
 * Checks where the tool writes its runs and what it writes there. output_directory picks the
 * directory, and write_runs creates run1 and run2 below it with one file per landblock. The
 * OutputFiles fixture gives each test a fresh temporary directory in which dir_ does not yet
 * exist.
 */
#include "scenery-bake-determinism/run_output.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "scenery-bake-determinism/lines_fixture.h"
#include "test_support.h"

namespace ostrevane::determinism_tool {
namespace {

using testing::two_landblocks;

TEST(Output, TheVariableChoosesTheDirectory) {
  EXPECT_EQ(output_directory(std::nullopt, "/built/in"), "/built/in");
  EXPECT_EQ(output_directory("elsewhere", "/built/in"), "elsewhere");
  // An empty value is kept as given, not replaced by the built-in directory.
  EXPECT_EQ(output_directory("", "/built/in"), "");  // the current directory
}

class OutputFiles : public ::testing::Test {
 protected:
  // A path that does not exist yet, in a directory of its own.
  void SetUp() override { dir_ = temp_.path() / "out"; }
  // Reads the whole file as bytes, so newlines compare exactly.
  static std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  ostrevane::testing::TempDir temp_;
  std::filesystem::path dir_;
};

TEST_F(OutputFiles, WritesBothRunsWithParentsCreated) {
  const std::string out = (dir_ / "a" / "b").string();
  const RunLines run1 = two_landblocks({"l1", "l2"}, {});
  const RunLines run2 = two_landblocks({"l1"}, {"m"});
  ASSERT_TRUE(write_runs(out, run1, run2));
  EXPECT_EQ(slurp(dir_ / "a/b/run1/0xA9B4.scenery.jsonl"), "l1\nl2\n");
  EXPECT_EQ(slurp(dir_ / "a/b/run1/0xA9B5.scenery.jsonl"), "");
  // file_size fails on a missing file, where slurp would return an empty string, so this proves an
  // empty landblock still gets its file.
  EXPECT_EQ(std::filesystem::file_size(dir_ / "a/b/run1/0xA9B5.scenery.jsonl"), 0u);
  EXPECT_EQ(slurp(dir_ / "a/b/run2/0xA9B4.scenery.jsonl"), "l1\n");
  EXPECT_EQ(slurp(dir_ / "a/b/run2/0xA9B5.scenery.jsonl"), "m\n");
  // Existing directories and files are fine: a second write truncates.
  ASSERT_TRUE(write_runs(out, run2, run2));
  // run1's 0xA9B4 drops from two lines to one, so the second write replaced the file instead of
  // appending to it.
  EXPECT_EQ(slurp(dir_ / "a/b/run1/0xA9B4.scenery.jsonl"), "l1\n");
}

TEST_F(OutputFiles, RegularFileAsOutputDirectoryFailsWithTheSystemText) {
  std::filesystem::create_directories(dir_);
  std::ofstream(dir_ / "file") << "x";
  // Both runs are empty, so the failure can only come from making the directories.
  auto written = write_runs((dir_ / "file").string(), {}, {});
  ASSERT_FALSE(written);
  // The expected text is the operating system's message for ENOTDIR together with its error
  // number.
  EXPECT_EQ(written.error().report(), "Not a directory (os error 20)");
}

}  // namespace
}  // namespace ostrevane::determinism_tool
