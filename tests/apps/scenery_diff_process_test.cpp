// ostrevane-scenery diff run as a process: over bakes the tool itself made of the demo world,
// and over directories written by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "apps/run_process.h"
#include "demo_world/demo_world.h"
#include "diff/bake_dir.h"
#include "test_support.h"

namespace ostrevane {
namespace {

namespace fs = std::filesystem;
using diff::testing::edit;
using testing::ProcessResult;
using testing::run_process;

// Runs the scenery tool with a 60-second timeout and no OSTREVANE_ variables in its environment.
ProcessResult run(const std::vector<std::string>& args) {
  return run_process(OSTREVANE_SCENERY_TOOL, args, {}, ".", 60000);
}

// Two bakes of three demo landblocks, made once by the tool: one job and two.
class SceneryDiff : public ::testing::Test {
 protected:
  // Built once for the suite: the demo world with default options is written out, then baked over
  // landblocks 0xA9B4 to 0xA9B6 with 1 job and with 2 jobs. Identical results show that the job
  // count does not change the output.
  static void SetUpTestSuite() {
    // Allocated so the shared bakes live across every test of the suite; TearDownTestSuite deletes
    // it.
    dir_ = new testing::TempDir;
    const demo_world::DemoWorld world = demo_world::make_demo_world({});
    const std::string portal = dir_->write("client_portal.dat", world.portal).string();
    const std::string cell = dir_->write("client_cell_1.dat", world.cell).string();
    for (const char* jobs : {"1", "2"}) {
      const ProcessResult baked =
          run({"bake", "--portal", portal, "--cell", cell, "--area", "0xA9B4:0xA9B6", "--jobs",
               jobs, "--out", (dir_->path() / jobs).string()});
      ASSERT_EQ(baked.exit_status, 0) << baked.err;
    }
  }
  static void TearDownTestSuite() { delete dir_; }

  // Each test gets fresh copies of the two bakes in its own temporary directory, so its edits and
  // removals never reach the shared ones.
  void SetUp() override {
    fs::copy(dir_->path() / "1", a(), fs::copy_options::recursive);
    fs::copy(dir_->path() / "2", b(), fs::copy_options::recursive);
  }
  std::string a() const { return (out_.path() / "a").string(); }
  std::string b() const { return (out_.path() / "b").string(); }

  static testing::TempDir* dir_;
  testing::TempDir out_;
};

testing::TempDir* SceneryDiff::dir_ = nullptr;

TEST_F(SceneryDiff, IdenticalBakesExitWithZero) {
  const ProcessResult result = run({"diff", a(), b()});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(result.out.starts_with(
      "summary: 3 compared: 3 identical, 0 drifted (0 text, 0 bits only), 0 unreadable; 0 "
      "missing (0 only in A, 0 only in B); 0 file problems, 0 manifest problems\n"))
      << result.out;
  // --verify also checks the files against their manifests; --trust-manifests compares manifest
  // rows without reading the files.
  EXPECT_EQ(run({"diff", "--verify", a(), b()}).exit_status, 0);
  const ProcessResult trusting = run({"diff", "--trust-manifests", a(), b()});
  EXPECT_EQ(trusting.exit_status, 0);
  EXPECT_TRUE(
      trusting.out.starts_with("summary: 3 compared: 3 identical by manifest (files not read), "))
      << trusting.out;
  // The same files without their manifests, as the determinism tool's runs hold them.
  fs::rename(a(), out_.path() / "run1");
  // Here both bakes lack a manifest, under the names run1 and run2, and the diff still exits 0. In
  // AnInterruptedBakeIsNeverIdentical only B lacks one.
  fs::rename(b(), out_.path() / "run2");
  fs::remove(out_.path() / "run1" / "manifest.tsv");
  fs::remove(out_.path() / "run2" / "manifest.tsv");
  EXPECT_EQ(
      run({"diff", (out_.path() / "run1").string(), (out_.path() / "run2").string()}).exit_status,
      0);
}

TEST_F(SceneryDiff, ADifferenceExitsWithOneAndIsReportedOnStandardOutput) {
  // An edit after the bake: B's file no longer matches its manifest row, nor A's file.
  const fs::path file = fs::path(b()) / "0xA9B5.scenery.jsonl";
  // Inserts a 1 after the x member's key, changing its value text in B's 0xA9B5 file.
  edit(file, "\"x\":", "\"x\":1");
  // A loses 0xA9B6, so that landblock becomes a file problem on A's side.
  fs::remove(fs::path(a()) / "0xA9B6.scenery.jsonl");

  // Trusting the manifests, the rows agree, so the edit goes unseen; the missing file is not
  // read.
  ProcessResult result = run({"diff", "--trust-manifests", a(), b()});
  EXPECT_EQ(result.exit_status, 0) << result.out;

  // Both modes exit 1 and keep standard error empty: differences are reported on standard output.
  for (const char* verify : {"--verify", "--json"}) {
    result = run({"diff", verify, a(), b()});
    EXPECT_EQ(result.exit_status, 1) << result.err;
    EXPECT_EQ(result.err, "");
  }
  result = run({"diff", a(), b()});
  EXPECT_NE(result.out.find("\nLB 0xA9B5: "), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("  line 1:\n"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("B 0xA9B5 " + file.string() + ": edited after the bake"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("unreadable: No such file or directory"), std::string::npos)
      << result.out;

  result = run({"diff", "--json", a(), b()});
  EXPECT_EQ(result.exit_status, 1);
  const nlohmann::json report = nlohmann::json::parse(result.out);
  EXPECT_EQ(report["identical"], false);
  EXPECT_EQ(report["drifted"][0]["landblock"], "0xA9B5");
  EXPECT_EQ(report["drifted"][0]["lines"][0]["members"][0]["member"], "x");
  // Two problems: B's file edited after the bake, and A's missing file.
  EXPECT_EQ(report["file_problems"].size(), 2u);
  EXPECT_EQ(report["summary"]["drifted_text"], 1);

  // The shapes of the report: the ids alone, nothing, counts.
  result = run({"diff", "--name-only", a(), b()});
  EXPECT_EQ(result.exit_status, 1);
  // Both landblocks that differ, one id per line.
  EXPECT_EQ(result.out, "0xA9B5\n0xA9B6\n");
  result = run({"diff", "--quiet", a(), b()});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.out, "");
  result = run({"diff", "--stat", a(), b()});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.out.find("  line 1:"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("members over all text drift: x in "), std::string::npos) << result.out;
  result = run({"diff", "--max-lines", "0", a(), b()});
  EXPECT_EQ(result.out.find("  line 1:"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find(" not shown (--max-lines)\n"), std::string::npos) << result.out;
  // Outside the area, nothing differs.
  EXPECT_EQ(run({"diff", "--area", "0xA9B4:0xA9B4", a(), b()}).exit_status, 0);
}

// A bake stopped before its manifest was written: never identical, and said so.
TEST_F(SceneryDiff, AnInterruptedBakeIsNeverIdentical) {
  // B looks like a bake stopped before it finished, while A keeps its manifest.
  fs::remove(fs::path(b()) / "manifest.tsv");
  for (const bool json : {false, true}) {
    std::vector<std::string> args = {"diff", a(), b()};
    // --json is inserted before the two directories.
    if (json) args.insert(args.begin() + 1, "--json");
    const ProcessResult result = run(args);
    EXPECT_EQ(result.exit_status, 1) << result.err;
    if (json) {
      EXPECT_EQ(nlohmann::json::parse(result.out)["b"]["kind"], "incomplete_bake");
    } else {
      EXPECT_NE(result.out.find("an incomplete bake (no manifest.tsv: the bake was interrupted "
                                "or is still running)"),
                std::string::npos)
          << result.out;
    }
  }
}

TEST_F(SceneryDiff, JsonOfIdenticalBakes) {
  const ProcessResult result = run({"diff", "--json", a(), b()});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  const nlohmann::json report = nlohmann::json::parse(result.out);
  EXPECT_EQ(report["identical"], true);
  EXPECT_EQ(report["a"]["maths"], "system");
  EXPECT_EQ(report["summary"]["compared"], 3);
  EXPECT_EQ(report["summary"]["identical"], 3);
}

TEST_F(SceneryDiff, UnreadableDirectoriesExitWithTwoNamingThePath) {
  // A missing directory, a regular file given as a directory, and the same failure in JSON mode
  // must each exit 2 with an empty standard output and name the path.
  const std::string missing = (out_.path() / "missing").string();
  const std::string file = (fs::path(a()) / "manifest.tsv").string();
  for (const auto& [args, named] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"diff", a(), missing}, missing},
           {{"diff", file, b()}, file},
           {{"diff", "--json", missing, b()}, missing}}) {
    const ProcessResult result = run(args);
    EXPECT_EQ(result.exit_status, 2) << named;
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.starts_with("Error: read directory " + named + "\n")) << result.err;
  }
}

TEST_F(SceneryDiff, UsageErrorsExitWithTwoNamingTheArgument) {
  struct Case {
    std::vector<std::string> args;
    std::string named;
  };
  // Missing A or B, an extra positional argument, an unknown option, an --area with no range and a
  // non-numeric --max-lines must each exit 2 and name the argument.
  const Case cases[] = {
      {{"diff"}, "A is required"},
      {{"diff", a()}, "B is required"},
      {{"diff", a(), b(), b()}, b()},
      {{"diff", "--frobnicate", a(), b()}, "--frobnicate"},
      {{"diff", "--area", "0xA9B4", a(), b()}, "--area"},
      {{"diff", "--max-lines", "many", a(), b()}, "--max-lines"},
  };
  for (const Case& c : cases) {
    const ProcessResult result = run(c.args);
    EXPECT_EQ(result.exit_status, 2) << c.named << ": " << result.err;
    EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
  }
  // The diff help must mention every option and both output streams.
  const ProcessResult help = run({"diff", "--help"});
  EXPECT_EQ(help.exit_status, 0);
  for (const char* text :
       {"--json", "--verify", "--trust-manifests", "--stat", "--name-only", "--quiet",
        "--max-lines", "--area", "standard output", "standard error"}) {
    EXPECT_NE(help.out.find(text), std::string::npos) << text << "\n" << help.out;
  }
}

}  // namespace
}  // namespace ostrevane
