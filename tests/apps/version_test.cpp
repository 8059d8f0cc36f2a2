// Runs each tool with --version: the tool, the project's version and the build, on standard
// output, exit status 0; the determinism tool takes no arguments and has none.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "apps/run_process.h"

namespace ostrevane {
namespace {

TEST(ToolVersion, EachToolNamesItselfItsVersionAndItsBuild) {
  const struct {
    const char* tool;
    const char* path;
  } tools[] = {
      {"ostrevane-scenery", OSTREVANE_SCENERY_TOOL},
      {"ostrevane-dat", OSTREVANE_DAT_TOOL},
      {"make-demo-world", OSTREVANE_DEMO_WORLD_TOOL},
  };
  for (const auto& t : tools) {
    SCOPED_TRACE(t.tool);
    const testing::ProcessResult result =
        testing::run_process(t.path, {"--version"}, {}, ".", 60000);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // Line ends as the platform's standard output writes them.
    const std::regex form(std::string(t.tool) +
                          " [0-9]+\\.[0-9]+\\.[0-9]+\r?\ncompiler: [^\r\n]+\r?\nC library: "
                          "[^\r\n]+\r?\nmaths default: system [^\r\n]+\r?\n");
    EXPECT_TRUE(std::regex_match(result.out, form)) << result.out;
    // The version is also an option of the tool's help.
    const testing::ProcessResult help = testing::run_process(t.path, {"--help"}, {}, ".", 60000);
    EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
  }
}

}  // namespace
}  // namespace ostrevane
