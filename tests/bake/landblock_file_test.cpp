#include "bake/landblock_file.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <sstream>

#include "bake/lines_fixture.h"
#include "test_support.h"

namespace ostrevane::bake {
namespace {

using testing::lines_of;
using testing::two_landblocks;

TEST(Output, FileNamesHaveFourUpperCaseDigits) {
  EXPECT_EQ(landblock_file_name(0x00AB), "0x00AB.scenery.jsonl");
  EXPECT_EQ(landblock_file_name(0xA3AE), "0xA3AE.scenery.jsonl");
}

// Whether a directory's permissions stop this process from creating files in it: not for root,
// and not on Windows, where no permission bit of a directory stops its owner.
bool permissions_stop_writes() {
#ifdef _WIN32
  return false;
#else
  return ::geteuid() != 0;
#endif
}

class OutputFiles : public ::testing::Test {
 protected:
  // A path that does not exist yet, in a directory of its own.
  void SetUp() override { dir_ = temp_.path() / "out"; }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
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
  const RingLines run1 = two_landblocks({"l1", "l2"}, {});
  const RingLines run2 = two_landblocks({"l1"}, {"m"});
  ASSERT_TRUE(write_runs(out, run1, run2));
  EXPECT_EQ(slurp(dir_ / "a/b/run1/0xA9B4.scenery.jsonl"), "l1\nl2\n");
  EXPECT_EQ(slurp(dir_ / "a/b/run1/0xA9B5.scenery.jsonl"), "");
  EXPECT_EQ(std::filesystem::file_size(dir_ / "a/b/run1/0xA9B5.scenery.jsonl"), 0u);
  EXPECT_EQ(slurp(dir_ / "a/b/run2/0xA9B4.scenery.jsonl"), "l1\n");
  EXPECT_EQ(slurp(dir_ / "a/b/run2/0xA9B5.scenery.jsonl"), "m\n");
  // Existing directories and files are fine: a second write truncates.
  ASSERT_TRUE(write_runs(out, run2, run2));
  EXPECT_EQ(slurp(dir_ / "a/b/run1/0xA9B4.scenery.jsonl"), "l1\n");
}

TEST_F(OutputFiles, RegularFileAsOutputDirectoryFailsWithTheSystemText) {
  std::filesystem::create_directories(dir_);
  std::ofstream(dir_ / "file") << "x";
  auto written = write_runs((dir_ / "file").string(), {}, {});
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().report(), "Not a directory (os error 20)");
}

TEST_F(OutputFiles, UnwritableFileFailsWithItsPath) {
  const std::string path = dir_.string() + "/0xA9B4.scenery.jsonl";
  if (!permissions_stop_writes()) {
    // A directory where the file should be stops everyone.
    std::filesystem::create_directories(dir_ / "0xA9B4.scenery.jsonl");
    auto written = write_lines(dir_.string(), lines_of(0xA9B4, {"l"}));
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().report(),
              "write " + path + "\n\nCaused by:\n    Is a directory (os error 21)");
    return;
  }
  std::filesystem::create_directories(dir_);
  std::filesystem::permissions(
      dir_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  auto written = write_lines(dir_.string(), lines_of(0xA9B4, {"l"}));
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().report(),
            "write " + path + "\n\nCaused by:\n    Permission denied (os error 13)");
}

}  // namespace
}  // namespace ostrevane::bake
