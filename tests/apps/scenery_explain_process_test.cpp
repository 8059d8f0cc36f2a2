// ostrevane-scenery explain run as a process over the demo world: the trace as text and as JSON
// lines written whole to a file, and --compare of such traces, with its exit statuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "apps/run_process.h"
#include "demo_world/demo_world.h"
#include "test_support.h"

namespace ostrevane {
namespace {

namespace fs = std::filesystem;
using testing::ProcessResult;
using testing::run_process;

// Each explain run goes through run_process with the scenery tool, an empty environment map and
// "." as the working directory; the tests only check its exit status and its captured out and err.
ProcessResult run(const std::vector<std::string>& args) {
  return run_process(OSTREVANE_SCENERY_TOOL, args, {}, ".", 120000);
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class SceneryExplain : public ::testing::Test {
 protected:
  // Runs once for the whole suite, so the demo world is built and written only once. Its two
  // archives go to a directory that lives until TearDownTestSuite deletes it, and every test
  // reuses the same paths.
  static void SetUpTestSuite() {
    dir_ = new testing::TempDir;
    const demo_world::DemoWorld world = demo_world::make_demo_world({});
    portal_ = dir_->write("client_portal.dat", world.portal).string();
    cell_ = dir_->write("client_cell_1.dat", world.cell).string();
  }
  static void TearDownTestSuite() { delete dir_; }

  // Takes the extra arguments by value so they can be appended after the archive options, giving
  // "explain --portal P --cell C" followed by the landblock and any flags.
  std::vector<std::string> explain(std::vector<std::string> more) const {
    std::vector<std::string> args{"explain", "--portal", portal_, "--cell", cell_};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  // out_ is a separate TempDir made for each test, so files named here never collide between
  // tests.
  std::string path(const std::string& name) const { return (out_.path() / name).string(); }

  static testing::TempDir* dir_;
  static std::string portal_;
  static std::string cell_;
  // Unlike dir_, this directory belongs to one test fixture instance and is fresh for each test.
  testing::TempDir out_;
};

testing::TempDir* SceneryExplain::dir_ = nullptr;
std::string SceneryExplain::portal_;
std::string SceneryExplain::cell_;

TEST_F(SceneryExplain, TextNamesEveryStepWithExactFloats) {
  const ProcessResult result = run(explain({"0xA9B4", "--vertex", "4,4"}));
  ASSERT_EQ(result.exit_status, 0) << result.err;
  // Standard error names the archives used, and nothing else.
  EXPECT_EQ(result.err, "ostrevane-scenery: portal=" + portal_ + " cell=" + cell_ + "\n");
  // Each fragment only has to appear somewhere in standard output; their order and the values
  // after them are not checked.
  for (const char* expected :
       {"vertex 4,4  scene: terrain=0x", "vertex 4,4  vertex draws: ",
        "vertex 4,4 object 0  frequency: frequency=0x", " -> passed=", "skipped: reason="}) {
    EXPECT_NE(result.out.find(expected), std::string::npos) << expected << "\n" << result.out;
  }
  // a float as its bits and its shortest decimal, "0x1.8p+0 (1.5)"
  EXPECT_NE(result.out.find("p+"), std::string::npos);
  // The trace for this vertex must contain no line with the text "building ".
  EXPECT_EQ(result.out.find("building "), std::string::npos);
}

TEST_F(SceneryExplain, JsonTracesCompareAndPartWhereEdited) {
  const std::string a = path("a.jsonl");
  const std::string b = path("b.jsonl");
  // The landblock is given without "0x" here and as "0xa9b4" for the second trace. Because the two
  // files are later required to be byte-equal, both spellings must name the same landblock.
  ProcessResult result = run(explain({"A9B4", "--json", "--out", a}));
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  // Written under a temporary name and renamed: nothing but the trace is left beside it.
  for (const auto& entry : fs::directory_iterator(fs::path(a).parent_path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".a.jsonl")) << entry.path();
  }
  const std::string trace = read_file(a);
  std::size_t placed = 0;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    // parse throws on a malformed line, which fails the test, so every line of the trace must be
    // one complete JSON value.
    const auto step = nlohmann::json::parse(line);
    if (step["step"] == "placed") ++placed;
  }
  EXPECT_GT(placed, 0u);

  // the same trace written again over a link: the link is replaced, its target left alone
  const std::string target = path("target");
  // The temporary ofstream is destroyed at the end of this statement, which flushes "kept" to disk
  // before the link is made.
  std::ofstream(target) << "kept";
  fs::create_symlink(target, b);
  // Writing to b, which is a link to target, must replace the link itself. The next three checks
  // prove that b is now a plain file, that target still holds "kept", and that b equals the first
  // trace.
  ASSERT_EQ(run(explain({"0xa9b4", "--json", "--out", b})).exit_status, 0);
  EXPECT_FALSE(fs::is_symlink(b));
  EXPECT_EQ(read_file(target), "kept");
  EXPECT_EQ(read_file(b), trace);

  result = run({"explain", "--compare", a, b});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_NE(result.out.find("The traces are the same, step for step."), std::string::npos);

  // one result changed by hand: they part at its line
  std::string edited = trace;
  const std::size_t placed_line = edited.find("\"step\":\"placed\"");
  ASSERT_NE(placed_line, std::string::npos);
  // The matched prefix from the opening quote of "name" through "0x" is 34 characters long. The
  // search for the closing quote therefore starts at x+36, past the first two hex digits, and the
  // character just before that quote is the last hex digit of the bits.
  const std::size_t x = edited.find("\"name\":\"x\",\"type\":\"f32\",\"bits\":\"0x", placed_line);
  ASSERT_NE(x, std::string::npos);
  char& digit = edited[edited.find("\"", x + 36) - 1];
  const std::string_view digits = "0123456789abcdef";
  // XOR with 1 on the digit's index swaps neighbouring hex digits, for example 'a' (10) to 'b'
  // (11) or '7' to '6'. This changes only the lowest bit of the float.
  digit = digits[digits.find(digit) ^ 1];  // the lowest bit flipped: one ulp
  // Truncating rewrites b in place; b is a regular file now, so no link is involved.
  std::ofstream(b, std::ios::binary | std::ios::trunc) << edited;
  result = run({"explain", "--compare", a, b, "--json"});
  EXPECT_EQ(result.exit_status, 1) << result.err;
  const auto report = nlohmann::json::parse(result.out);
  EXPECT_EQ(report["identical"], false);
  EXPECT_EQ(report["parting"]["where"]["step"], "placed");
  EXPECT_EQ(report["parting"]["kind"], "results differ");
  EXPECT_EQ(report["parting"]["results"][0]["name"], "x");
  EXPECT_EQ(report["parting"]["results"][0]["ulps"], 1);
  // The prefix "placed on both sides, moved " is exactly 28 characters long, so only the wording
  // before the distance is pinned down.
  EXPECT_EQ(report["parting"]["then"].get<std::string>().substr(0, 28),
            "placed on both sides, moved ");
}

TEST_F(SceneryExplain, UnreadableTracesAndUsageErrors) {
  const std::string good = path("good.jsonl");
  ASSERT_EQ(run(explain({"0xA9B4", "--vertex", "0,0", "--json", "--out", good})).exit_status, 0);
  const std::string bad = path("bad.jsonl");
  std::ofstream(bad) << read_file(good).substr(0, read_file(good).find('\n') + 1)
                     << "{\"step\":\"x\",\"inputs\":{}}\n";
  ProcessResult result = run({"explain", "--compare", good, bad});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_NE(result.err.find("bad.jsonl, line 2"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("\"inputs\" is not an array"), std::string::npos) << result.err;

  // A missing file and a directory are both read failures with exit status 1, not usage errors.
  result = run({"explain", "--compare", good, path("missing.jsonl")});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_NE(result.err.find("missing.jsonl"), std::string::npos) << result.err;
  result = run({"explain", "--compare", good, out_.path().string()});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_NE(result.err.find("not a regular file"), std::string::npos) << result.err;

  const struct {
    std::vector<std::string> args;
    const char* message;
  } usage[] = {
      {{"explain"}, "LANDBLOCK is required"},
      {{"explain", "0xG9B4"}, "hexadecimal digits"},
      {{"explain", "0x1A9B4"}, "hexadecimal digits"},
      {{"explain", "0xA9B4", "--vertex", "9,0"}, "--vertex"},
      {{"explain", "0xA9B4", "--compare", good, good}, "--compare takes two traces"},
      {{"explain", "--compare", good}, "--compare"},
  };
  // Each bad command line must exit with status 2 and mention its cause. The cases cover a missing
  // landblock, a non-hex digit, five hex digits where four fit, a bad vertex, a landblock given
  // together with --compare, and --compare given a single trace.
  for (const auto& c : usage) {
    result = run(c.args);
    EXPECT_EQ(result.exit_status, 2) << c.args.back();
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
  // A well-formed landblock that the demo world does not hold is a run failure with status 1, and
  // the message names it.
  result = run(explain({"0x0101"}));
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_NE(result.err.find("0x0101"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace ostrevane
