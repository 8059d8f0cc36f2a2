// ostrevane-scenery run as a process on the demo world.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "apps/run_process.h"
#include "demo_world/demo_world.h"
#include "test_support.h"

namespace ostrevane {
namespace {

namespace fs = std::filesystem;
using testing::ProcessResult;
using testing::run_process;

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class SceneryTool : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testing::TempDir;
    const demo_world::DemoWorld world = demo_world::make_demo_world({});
    dir_->write("client_portal.dat", world.portal);
    dir_->write("client_cell_1.dat", world.cell);
  }
  static void TearDownTestSuite() { delete dir_; }

  static std::string portal() { return (dir_->path() / "client_portal.dat").string(); }
  static std::string cell() { return (dir_->path() / "client_cell_1.dat").string(); }

  ProcessResult run(const std::vector<std::string>& args,
                    const std::map<std::string, std::optional<std::string>>& env = {}) {
    return run_process(OSTREVANE_SCENERY_TOOL, args, env, ".", 60000);
  }

  static testing::TempDir* dir_;
  testing::TempDir out_;
};

testing::TempDir* SceneryTool::dir_ = nullptr;

TEST_F(SceneryTool, BakesTheRingFoundThroughTheEnvironment) {
  const fs::path out = out_.path() / "a" / "b";
  const ProcessResult result =
      run({"bake", "--out", out.string(), "--jobs", "2"},
          {{"OSTREVANE_PORTAL_DAT", portal()}, {"OSTREVANE_CELL_DAT", cell()}});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  // Standard error is not a terminal: no progress, only the summary.
  EXPECT_TRUE(
      result.err.starts_with("ostrevane-scenery: baked 169 landblocks, 7569 placements in "))
      << result.err;
  EXPECT_TRUE(result.err.ends_with(" s; skipped 0 landblock, 1 scene and 1 model records\n"))
      << result.err;
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(out)) files += entry.is_regular_file();
  EXPECT_EQ(files, 171u);  // the landblocks, the manifest and the lock
  EXPECT_NE(slurp(out / "manifest.tsv").find("\nmaths\tsystem\n"), std::string::npos);
}

TEST_F(SceneryTool, VerboseListsTheSkippedRecords) {
  const ProcessResult result = run(
      {"bake", "--portal", portal(), "--cell", cell(), "--out", out_.path().string(), "--verbose"});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_NE(result.err.find("\n  skipped scene 0x120000FF: File ID 120000FF not found in "
                            "provider\n"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("\n  skipped model 0x010000FF: File ID 010000FF not found in "
                            "provider\n"),
            std::string::npos);
}

TEST_F(SceneryTool, FailuresNameTheirPath) {
  const std::string missing = (out_.path() / "missing.dat").string();
  ProcessResult result =
      run({"bake", "--portal", missing, "--cell", cell(), "--out", out_.path().string()});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_TRUE(result.err.starts_with("Error: open portal\n\nCaused by:\n")) << result.err;
  EXPECT_NE(result.err.find("Failed to open file at " + missing), std::string::npos);

  // An output directory that cannot be created: a regular file stands in its way.
  const fs::path file = out_.path() / "file";
  std::ofstream(file) << "x";
  const std::string below = (file / "out").string();
  result = run({"bake", "--portal", portal(), "--cell", cell(), "--out", below});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_TRUE(result.err.starts_with("Error: create directory " + below + "\n")) << result.err;

  // A landblock file that cannot be written: a directory has its name.
  const fs::path blocked = out_.path() / "blocked";
  fs::create_directories(blocked / "0xA9B4.scenery.jsonl");
  result = run({"bake", "--portal", portal(), "--cell", cell(), "--out", blocked.string(), "--area",
                "0xA9B4:0xA9B4"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_TRUE(
      result.err.starts_with("Error: write " + (blocked / "0xA9B4.scenery.jsonl").string() + "\n"))
      << result.err;
}

TEST_F(SceneryTool, UsageErrorsNameTheArgument) {
  const std::string out = out_.path().string();
  struct Case {
    std::vector<std::string> args;
    std::string named;
  };
  const Case cases[] = {
      {{"bake", "--out", out, "--area", "0xAFBA:0xA3AE"}, "--area"},
      {{"bake", "--out", out, "--area", "nonsense"}, "--area"},
      {{"bake", "--out", out, "--area", "0x10000:0x10000"}, "--area"},
      {{"bake", "--out", out, "--area", "0x0000:0xFFFF", "--all"}, "--all"},
      {{"bake", "--out", out, "--jobs", "0"}, "--jobs"},
      {{"bake", "--out", out, "--jobs", "many"}, "--jobs"},
      {{"bake"}, "--out"},
      {{"bake", "--out", ""}, "--out"},
      {{"check", "--out", ""}, "--out"},
      {{"map", "--out", ""}, "--out"},
      {{"bake", "--out", out, "--frobnicate"}, "--frobnicate"},
      {{"map", "--out", out + "/m.svg", "--area", "nonsense"}, "--area"},
      {{"map", "--out", out + "/m.svg", "--jobs", "0"}, "--jobs"},
      {{"map", "--out", out + "/m.svg", "--maths", "exact"}, "--maths"},
      {{"map"}, "--out"},
      {{"frobnicate"}, "frobnicate"},
      {{}, "subcommand"},
  };
  for (const Case& c : cases) {
    const ProcessResult result = run(c.args);
    EXPECT_EQ(result.exit_status, 2) << c.named << ": " << result.err;
    EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
  }
  const ProcessResult help = run({"bake", "--help"});
  EXPECT_EQ(help.exit_status, 0);
  for (const char* option : {"--portal", "--cell", "--area", "--all", "--jobs", "--out"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
}

// Occurrences of `needle` in `text`.
std::size_t occurrences(std::string_view text, std::string_view needle) {
  std::size_t count = 0;
  for (std::size_t at = text.find(needle); at != std::string_view::npos;
       at = text.find(needle, at + 1)) {
    ++count;
  }
  return count;
}

TEST_F(SceneryTool, MapsTheRingAndMarksWhereAnotherBakeDiffers) {
  const std::vector<std::string> archives = {"--portal", portal(), "--cell", cell()};
  const auto with_archives = [&](std::vector<std::string> args) {
    args.insert(args.begin() + 1, archives.begin(), archives.end());
    return args;
  };
  const fs::path svg = out_.path() / "maps" / "ring.svg";
  ProcessResult result = run(with_archives({"map", "--out", svg.string()}));
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_TRUE(
      result.err.starts_with("ostrevane-scenery: drew 169 landblocks, 7569 placements; "
                             "wrote " +
                             svg.string() + " in "))
      << result.err;
  const std::string ring = slurp(svg);
  EXPECT_TRUE(ring.ends_with("</svg>\n"));
  EXPECT_EQ(occurrences(ring, "<path class=\"placement "), 7569u);

  // A bake with one line changed, drawn against the original.
  const fs::path a = out_.path() / "a";
  const fs::path b = out_.path() / "b";
  for (const fs::path& dir : {a, b}) {
    ASSERT_EQ(
        run(with_archives({"bake", "--out", dir.string(), "--area", "0xA9B4:0xAAB5"})).exit_status,
        0);
  }
  std::string text = slurp(b / "0xAAB5.scenery.jsonl");
  text.replace(text.find("\"scale\":"), 9, "\"scale\":9");
  std::ofstream(b / "0xAAB5.scenery.jsonl", std::ios::binary) << text;
  result = run(with_archives({"map", "--bake", a.string(), "--diff", b.string(), "--out",
                              svg.string(), "--area", "0xA9B4:0xAAB5"}));
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_NE(result.err.find("; 1 landblocks differ from " + b.string() + "; "), std::string::npos)
      << result.err;
  const std::string drift = slurp(svg);
  EXPECT_EQ(occurrences(drift, "<title>0xAAB5: the bakes differ</title>"), 1u);
  // The changed line's placement on this side (besides the legend's sample).
  EXPECT_EQ(occurrences(drift, "<path class=\"placement gfx changed\"") +
                occurrences(drift, "<path class=\"placement setup changed\""),
            1u);
}

TEST_F(SceneryTool, MapsEveryLandblockWithTerrainToAPng) {
  const fs::path png = out_.path() / "ring.PNG";
  ProcessResult result =
      run({"map", "--portal", portal(), "--cell", cell(), "--all", "--out", png.string()});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_TRUE(result.err.starts_with("ostrevane-scenery: drew 169 landblocks, 7569 placements"))
      << result.err;
  EXPECT_TRUE(slurp(png).starts_with("\x89PNG\r\n\x1a\n"));
  // usage errors of the scales and the area options
  for (const auto& [args, named] :
       {std::pair{std::vector<std::string>{"--height-scale", "9:1"}, "--height-scale"},
        std::pair{std::vector<std::string>{"--height-scale", "low:high"}, "--height-scale"},
        std::pair{std::vector<std::string>{"--density-scale", "0"}, "--density-scale"},
        std::pair{std::vector<std::string>{"--all", "--area", "0xA9B4:0xA9B4"}, "--a"}}) {
    std::vector<std::string> command = {"map", "--out", png.string()};
    command.insert(command.end(), args.begin(), args.end());
    result = run(command);
    EXPECT_EQ(result.exit_status, 2) << named;
    EXPECT_NE(result.err.find(named), std::string::npos) << result.err;
  }
}

TEST_F(SceneryTool, MapFailuresNameTheirPath) {
  const std::string missing = (out_.path() / "missing").string();
  ProcessResult result = run({"map", "--portal", portal(), "--cell", cell(), "--bake", missing,
                              "--out", (out_.path() / "m.svg").string()});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_TRUE(result.err.starts_with("Error: read bake directory " + missing + "\n")) << result.err;

  const fs::path file = out_.path() / "file";
  std::ofstream(file) << "x";
  result = run({"map", "--portal", portal(), "--cell", cell(), "--out", (file / "m.svg").string()});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_TRUE(result.err.starts_with("Error: create directory " + file.string() + "\n"))
      << result.err;
}

}  // namespace
}  // namespace ostrevane
