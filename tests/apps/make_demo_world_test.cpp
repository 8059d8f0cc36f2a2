// Runs the make-demo-world program: how it reads its seed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "apps/run_process.h"
#include "test_support.h"

namespace ostrevane {
namespace {

using testing::ProcessResult;

// Runs the tool from the current directory with the test's environment, minus OSTREVANE_
// variables. A run still going after 60 seconds is killed.
ProcessResult make_demo_world(const std::vector<std::string>& args) {
  return testing::run_process(OSTREVANE_DEMO_WORLD_TOOL, args, {}, ".", 60000);
}

std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(MakeDemoWorld, BadSeedsAreUsageErrorsNamingTheArgument) {
  testing::TempDir dir;
  // Each string must be refused: a sign, leading or trailing space, the empty string, a prefix
  // with no digits, trailing letters, a bad hex digit, exponent form, and one past 2^64 - 1 in
  // both decimal and hex.
  for (const char* seed : {"-1", "", "0x", "0X", "+5", " 5", "5 ", "12abc", "0x1G", "1e3",
                           "18446744073709551616", "0x10000000000000000"}) {
    const ProcessResult r = make_demo_world({"--seed", seed, dir.path().string()});
    EXPECT_EQ(r.exit_status, 2) << "'" << seed << "'";
    EXPECT_EQ(r.err, "make-demo-world: --seed: '" + std::string(seed) +
                         "' is not a number in decimal digits or 0x and hexadecimal digits from "
                         "0 to 2^64 - 1\nRun with --help for more information.\n");
    EXPECT_EQ(r.out, "");
  }
  // Nothing was written.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

  // A missing value and a misspelt option are usage errors as well. For these only the option's
  // name in the message is checked, not the wording.
  const ProcessResult missing = make_demo_world({"--seed"});
  EXPECT_EQ(missing.exit_status, 2);
  EXPECT_NE(missing.err.find("--seed"), std::string::npos) << missing.err;
  const ProcessResult unknown = make_demo_world({"--sed", "5"});
  EXPECT_EQ(unknown.exit_status, 2);
  EXPECT_NE(unknown.err.find("--sed"), std::string::npos) << unknown.err;
}

// "010" is ten, as "10" and "0xA" are, not eight; of a seed given twice, the last wins.
TEST(MakeDemoWorld, LeadingZerosAreDecimal) {
  testing::TempDir dir;
  std::vector<std::string> portals;
  for (const std::vector<std::string>& seeds :
       std::vector<std::vector<std::string>>{{"--seed", "010"},
                                             {"--seed", "10"},
                                             {"--seed", "0xA"},
                                             {"--seed", "8"},
                                             {"--seed", "8", "--seed", "10"}}) {
    // Each run writes into its own subdirectory, numbered by how many portals are already
    // collected, so portals[i] matches the i-th seed list.
    const std::filesystem::path out = dir.path() / std::to_string(portals.size());
    std::vector<std::string> args = seeds;
    args.push_back(out.string());
    const ProcessResult r = make_demo_world(args);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    portals.push_back(slurp(out / "client_portal.dat"));
    ASSERT_FALSE(portals.back().empty());
  }
  EXPECT_EQ(portals[0], portals[1]);
  EXPECT_EQ(portals[0], portals[2]);
  // Seed 8 must give a different portal. This shows the equalities above are not just every seed
  // giving the same world, and that "010" was not read as octal eight.
  EXPECT_NE(portals[0], portals[3]);
  EXPECT_EQ(portals[0], portals[4]);
}

}  // namespace
}  // namespace ostrevane
