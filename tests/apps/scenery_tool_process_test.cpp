// ostrevane-scenery run as a process on the demo world.
#include <gtest/gtest.h>
#include <sys/stat.h>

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

// Reads the whole file as bytes. A file that cannot be opened yields an empty string, and the
// calling test then fails on content rather than on an exception.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class SceneryTool : public ::testing::Test {
 protected:
  // Builds and writes the demo archives once per suite. Here the paths are not stored: portal()
  // and cell() rebuild them from dir_ on each call.
  static void SetUpTestSuite() {
    dir_ = new testing::TempDir;
    const demo_world::DemoWorld world = demo_world::make_demo_world({});
    dir_->write("client_portal.dat", world.portal);
    dir_->write("client_cell_1.dat", world.cell);
  }
  static void TearDownTestSuite() { delete dir_; }

  static std::string portal() { return (dir_->path() / "client_portal.dat").string(); }
  static std::string cell() { return (dir_->path() / "client_cell_1.dat").string(); }
  // The exact first line of standard error for any run that resolves its archives. Many tests
  // require their output to start with it.
  static std::string archives_line() {
    return "ostrevane-scenery: portal=" + portal() + " cell=" + cell() + "\n";
  }

  // env maps variable names to optional values and is passed to run_process unchanged. The default
  // is an empty map.
  ProcessResult run(const std::vector<std::string>& args,
                    const std::map<std::string, std::optional<std::string>>& env = {}) {
    return run_process(OSTREVANE_SCENERY_TOOL, args, env, ".", 60000);
  }

  static testing::TempDir* dir_;
  testing::TempDir out_;
};

testing::TempDir* SceneryTool::dir_ = nullptr;

TEST_F(SceneryTool, BakesTheRingFoundThroughTheEnvironment) {
  // Neither "a" nor "b" exists yet, so the bake must create nested output directories.
  const fs::path out = out_.path() / "a" / "b";
  const ProcessResult result =
      run({"bake", "--out", out.string(), "--jobs", "2"},
          {{"OSTREVANE_PORTAL_DAT", portal()}, {"OSTREVANE_CELL_DAT", cell()}});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  // Standard error is not a terminal: no progress, only the archives used and the summary.
  EXPECT_TRUE(result.err.starts_with(
      archives_line() + "ostrevane-scenery: baked 169 landblocks, 7569 placements in "))
      << result.err;
  EXPECT_TRUE(result.err.ends_with(" s; skipped 0 landblock, 1 scene and 1 model records\n"))
      << result.err;
  std::size_t files = 0;
  // is_regular_file is added as 0 or 1, so subdirectories and other entries are not counted.
  for (const auto& entry : fs::directory_iterator(out)) files += entry.is_regular_file();
  // 170 is 169 landblock files plus manifest.tsv. Any lock file still present would push the count
  // above 170.
  EXPECT_EQ(files, 170u);  // the landblocks and the manifest: the lock went with the bake
  // With no --maths given, the manifest records "system".
  EXPECT_NE(slurp(out / "manifest.tsv").find("\nmaths\tsystem\n"), std::string::npos);
}

TEST_F(SceneryTool, VerboseListsTheSkippedRecords) {
  const ProcessResult result = run(
      {"bake", "--portal", portal(), "--cell", cell(), "--out", out_.path().string(), "--verbose"});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  // These are the one scene record and the one model record that the summary line counts as
  // skipped.
  EXPECT_NE(result.err.find("\n  skipped scene 0x120000FF: File ID 0x120000FF not found in "
                            "provider\n"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("\n  skipped model 0x010000FF: File ID 0x010000FF not found in "
                            "provider\n"),
            std::string::npos);
}

TEST_F(SceneryTool, FailuresNameTheirPath) {
  const std::string missing = (out_.path() / "missing.dat").string();
  // The portal path does not exist. The error shows a context line, a blank line and "Caused by:",
  // followed by the underlying open failure.
  ProcessResult result =
      run({"bake", "--portal", missing, "--cell", cell(), "--out", out_.path().string()});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_TRUE(result.err.starts_with("ostrevane-scenery: portal=" + missing + " cell=" + cell() +
                                     "\nError: open portal archive " + missing +
                                     "\n\nCaused by:\n"))
      << result.err;
  EXPECT_NE(result.err.find("Failed to open file at " + missing), std::string::npos);

  // An output directory that cannot be created: a regular file stands in its way.
  const fs::path file = out_.path() / "file";
  std::ofstream(file) << "x";
  const std::string below = (file / "out").string();
  result = run({"bake", "--portal", portal(), "--cell", cell(), "--out", below});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_TRUE(result.err.starts_with(archives_line() + "Error: create directory " + below + "\n"))
      << result.err;

  // A landblock file that cannot be written: a directory has its name.
  const fs::path blocked = out_.path() / "blocked";
  // A directory with the exact name of the landblock output file makes writing that file fail.
  // --area limits the bake to that single landblock.
  fs::create_directories(blocked / "0xA9B4.scenery.jsonl");
  result = run({"bake", "--portal", portal(), "--cell", cell(), "--out", blocked.string(), "--area",
                "0xA9B4:0xA9B4"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_TRUE(result.err.starts_with(archives_line() + "Error: write " +
                                     (blocked / "0xA9B4.scenery.jsonl").string() + "\n"))
      << result.err;
}

TEST_F(SceneryTool, UsageErrorsNameTheArgument) {
  const std::string out = out_.path().string();
  struct Case {
    std::vector<std::string> args;
    std::string named;
  };
  // Every case is a usage error with status 2. The cases are an area running high to low, an
  // unparsable area, a bound above 0xFFFF, --all with --area, zero or non-numeric jobs, an absent
  // or empty --out for each subcommand, an unknown option or subcommand, and no arguments at all.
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
  // --help exits with status 0 and prints to standard output, not standard error.
  const ProcessResult help = run({"bake", "--help"});
  EXPECT_EQ(help.exit_status, 0);
  for (const char* option : {"--portal", "--cell", "--area", "--all", "--jobs", "--out"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
}

// Archives named through the environment must exist: a typo never falls back to another world.
TEST_F(SceneryTool, AVariableNamingNoFileIsAnError) {
  const std::string missing = (out_.path() / "missing.dat").string();
  const struct {
    std::map<std::string, std::optional<std::string>> env;
    std::string error;
  } cases[] = {
      {{{"OSTREVANE_PORTAL_DAT", missing}, {"OSTREVANE_CELL_DAT", cell()}},
       "Error: OSTREVANE_PORTAL_DAT names " + missing + ", which does not exist\n"},
      {{{"OSTREVANE_PORTAL_DAT", portal()}, {"OSTREVANE_CELL_DAT", missing}},
       "Error: OSTREVANE_CELL_DAT names " + missing + ", which does not exist\n"},
      {{{"OSTREVANE_PORTAL_DAT", portal()}, {"OSTREVANE_CELL_DAT", ""}},
       "Error: OSTREVANE_CELL_DAT is set but empty\n"},
  };
  // Each broken environment is tried with both bake and map. Each must fail with exactly the given
  // line and without creating its output.
  for (const auto& c : cases) {
    for (const char* command : {"bake", "map"}) {
      const std::string out = (out_.path() / "out").string();
      const ProcessResult result =
          run({command, "--out", command == std::string("map") ? out + ".svg" : out}, c.env);
      EXPECT_EQ(result.exit_status, 1) << command;
      EXPECT_EQ(result.err, c.error) << command;
      EXPECT_FALSE(fs::exists(out)) << command;
    }
  }
}

// One archive given as the other, or a file that is no archive: an error naming the file and
// what it holds, never an empty bake that succeeds.
TEST_F(SceneryTool, SwappedAndZeroFilledArchivesAreErrors) {
  const fs::path zeros = out_.path() / "zeros.dat";
  // 64 KiB of zero bytes: a file big enough to read but holding no records.
  std::ofstream(zeros, std::ios::binary) << std::string(64 * 1024, '\0');
  const std::string zeros_path = zeros.string();
  const struct {
    std::string portal;
    std::string cell;
    std::vector<std::string> says;
  } cases[] = {
      {portal(),
       portal(),
       {"no landblock of the area has a terrain record in the cell archive " + portal() +
            ": it holds no landblock terrain records; it holds ",
        " 1 region, ", ": is it the portal archive?\n"}},
      {portal(),
       zeros_path,
       {"no landblock of the area has a terrain record in the cell archive " + zeros_path +
        ": it holds no landblock terrain records; it holds no records\n"}},
      {cell(),
       cell(),
       {"the portal archive " + cell() + " holds no region record 0x13000000; it holds ",
        " landblock", ": is it the cell archive?\n"}},
  };
  for (const auto& c : cases) {
    for (const std::string command : {"bake", "check", "map"}) {
      const fs::path out = out_.path() / ("out-" + command);
      std::vector<std::string> args = {command,
                                       "--portal",
                                       c.portal,
                                       "--cell",
                                       c.cell,
                                       "--out",
                                       (command == "map" ? out.string() + ".svg" : out.string())};
      // check also needs a --vary list to be a complete command, so the archive check is what
      // fails rather than argument parsing.
      if (command == "check") args.insert(args.end(), {"--vary", "order"});
      const ProcessResult result = run(args);
      EXPECT_EQ(result.exit_status, 1) << command << " " << c.cell << "\n" << result.err;
      // Each fragment must appear on its own, so counts that vary, such as how many records the
      // wrong archive holds, stay free.
      for (const std::string& part : c.says) {
        EXPECT_NE(result.err.find(part), std::string::npos) << command << ": " << part << "\n"
                                                            << result.err;
      }
      // Whichever subcommand it is, no output may be left behind when the archives are rejected.
      EXPECT_FALSE(fs::exists(out)) << command;
    }
  }
  // An area outside the world: the archive is the right one, but holds nothing there.
  const ProcessResult outside =
      run({"bake", "--portal", portal(), "--cell", cell(), "--out",
           (out_.path() / "outside").string(), "--area", "0x0000:0x0101"});
  EXPECT_EQ(outside.exit_status, 1);
  EXPECT_NE(outside.err.find(cell() + ": it holds 169 landblock terrain records, none in the area"),
            std::string::npos)
      << outside.err;
}

// A FIFO without a writer in place of an archive: refused at once, naming it, by every tool that
// opens archives.
TEST_F(SceneryTool, AFifoIsRefusedWithoutWaiting) {
  const fs::path fifo = out_.path() / "fifo.dat";
  // Mode 0600 and no writer: opening this for reading would block, so the tools must reject it
  // before they open it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string out = (out_.path() / "out").string();
  const struct {
    std::string program;
    std::vector<std::string> args;
    std::map<std::string, std::optional<std::string>> env;
    std::string says;
  } cases[] = {
      {OSTREVANE_SCENERY_TOOL,
       {"bake", "--portal", portal(), "--cell", fifo.string(), "--out", out},
       {},
       "Error: open cell archive " + fifo.string() + "\n"},
      {OSTREVANE_SCENERY_TOOL,
       {"map", "--portal", fifo.string(), "--cell", cell(), "--out", out + ".svg"},
       {},
       "Error: open portal archive " + fifo.string() + "\n"},
      {OSTREVANE_DAT_TOOL, {"info", fifo.string()}, {}, "Error: open " + fifo.string() + "\n"},
      {OSTREVANE_TOOL_UNDER_TEST,
       {},
       {{"OSTREVANE_PORTAL_DAT", fifo.string()}, {"OSTREVANE_CELL_DAT", cell()}},
       "Error: open portal\n"},
  };
  for (const auto& c : cases) {
    // The shorter limit here lets a tool that blocks on the FIFO end up killed, and a non-zero
    // signal reports that case.
    const ProcessResult result = run_process(c.program, c.args, c.env, ".", 20000);
    EXPECT_EQ(result.signal, 0) << c.program << ": it waited";
    EXPECT_EQ(result.exit_status, 1) << c.program << "\n" << result.err;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    // Every tool, including the one that finds the FIFO through the environment, must give the
    // same reason.
    EXPECT_NE(result.err.find("not a regular file"), std::string::npos) << result.err;
  }
}

// An option given twice takes its last value, as most tools do.
TEST_F(SceneryTool, TheLastOfARepeatedOptionWins) {
  const fs::path first = out_.path() / "first";
  const fs::path last = out_.path() / "last";
  // The first --portal does not exist, so a successful exit shows the second one was used.
  // Likewise only "last" may be created, the narrower area covers two landblocks, --maths ends as
  // system, and --jobs ends as 1.
  const ProcessResult result = run({"bake",
                                    "--portal",
                                    (out_.path() / "no-portal.dat").string(),
                                    "--portal",
                                    portal(),
                                    "--cell",
                                    cell(),
                                    "--out",
                                    first.string(),
                                    "--out",
                                    last.string(),
                                    "--area",
                                    "0xA3AE:0xAFBA",
                                    "--area",
                                    "0xA9B4:0xA9B5",
                                    "--maths",
                                    "portable",
                                    "--maths",
                                    "system",
                                    "--jobs",
                                    "3",
                                    "--jobs",
                                    "1"});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_FALSE(fs::exists(first));
  EXPECT_TRUE(fs::exists(last / "0xA9B5.scenery.jsonl"));
  // 0xA9B6 lies outside the last area, so no file exists for it.
  EXPECT_FALSE(fs::exists(last / "0xA9B6.scenery.jsonl"));
  EXPECT_TRUE((slurp(last / "manifest.tsv").find("\nmaths\tsystem\n") != std::string::npos));
  EXPECT_NE(result.err.find("baked 2 landblocks"), std::string::npos) << result.err;

  const fs::path svg = out_.path() / "last.svg";
  // The second area covers one landblock, so "drew 1 landblocks" also shows that the wide area
  // given first was dropped.
  const ProcessResult map = run({"map", "--portal", portal(), "--cell", cell(), "--out",
                                 (out_.path() / "first.svg").string(), "--out", svg.string(),
                                 "--area", "0xA3AE:0xAFBA", "--area", "0xA9B4:0xA9B4"});
  ASSERT_EQ(map.exit_status, 0) << map.err;
  EXPECT_NE(map.err.find("drew 1 landblocks"), std::string::npos) << map.err;
  EXPECT_TRUE(fs::exists(svg));
  EXPECT_FALSE(fs::exists(out_.path() / "first.svg"));
}

TEST_F(SceneryTool, CheckReportsAsTextOrJsonWithoutTemporaryPaths) {
  const std::vector<std::string> base = {"check",  "--portal",      portal(), "--cell",    cell(),
                                         "--area", "0xA9B4:0xA9B4", "--vary", "order,jobs"};
  ProcessResult text = run(base);
  ASSERT_EQ(text.exit_status, 0) << text.err;
  // The text report goes to standard output. With order and jobs varied on one landblock, two
  // variations pass.
  EXPECT_TRUE(text.out.starts_with("ostrevane-scenery: check of 1 landblock, ")) << text.out;
  EXPECT_NE(text.out.find(" placements in run 1\n"), std::string::npos) << text.out;
  EXPECT_TRUE(text.out.ends_with("PASS \u2014 2 passed, 0 drifted, 0 not available\n")) << text.out;

  std::vector<std::string> json_args = base;
  json_args.push_back("--json");
  const ProcessResult json = run(json_args);
  ASSERT_EQ(json.exit_status, 0) << json.err;
  const nlohmann::json document = nlohmann::json::parse(json.out, nullptr, false);
  ASSERT_FALSE(document.is_discarded()) << json.out;
  EXPECT_EQ(document["landblocks"], 1);
  EXPECT_EQ(document["verdict"], "PASS");
  EXPECT_EQ(document["passed"], 2);
  ASSERT_EQ(document["variations"].size(), 2u);
  EXPECT_EQ(document["variations"][0]["variation"], "order");
  EXPECT_EQ(document["variations"][0]["status"], "pass");
  // The check bakes into a temporary directory that is removed by the end. Neither report may name
  // it, and neither may contain a path starting with "ostrevane-check-".
  EXPECT_FALSE(document.contains("out")) << "a temporary directory is gone by the end";
  for (const std::string& report : {text.out, json.out}) {
    EXPECT_EQ(report.find("ostrevane-check-"), std::string::npos) << report;
  }

  // --strict is about the maths variation alone.
  const ProcessResult strict = run({"check", "--portal", portal(), "--cell", cell(), "--strict"});
  EXPECT_EQ(strict.exit_status, 2);
  EXPECT_NE(strict.err.find("--strict"), std::string::npos) << strict.err;
  EXPECT_NE(strict.err.find("--vary maths"), std::string::npos) << strict.err;
}

// Occurrences of `needle` in `text`.
std::size_t occurrences(std::string_view text, std::string_view needle) {
  // The search moves on by one character, so overlapping matches are counted. An empty needle
  // matches at every position up to and including the end.
  std::size_t count = 0;
  for (std::size_t at = text.find(needle); at != std::string_view::npos;
       at = text.find(needle, at + 1)) {
    ++count;
  }
  return count;
}

TEST_F(SceneryTool, MapsTheRingAndMarksWhereAnotherBakeDiffers) {
  const std::vector<std::string> archives = {"--portal", portal(), "--cell", cell()};
  // Splices the archive options in right after the subcommand, so "map --out X" becomes "map
  // --portal P --cell C --out X".
  const auto with_archives = [&](std::vector<std::string> args) {
    args.insert(args.begin() + 1, archives.begin(), archives.end());
    return args;
  };
  const fs::path svg = out_.path() / "maps" / "ring.svg";
  ProcessResult result = run(with_archives({"map", "--out", svg.string()}));
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_TRUE(result.err.starts_with(archives_line() +
                                     "ostrevane-scenery: drew 169 landblocks, 7569 placements; "
                                     "wrote " +
                                     svg.string() + " in "))
      << result.err;
  const std::string ring = slurp(svg);
  EXPECT_TRUE(ring.ends_with("</svg>\n"));
  // Each placement is drawn as one path element whose class starts with "placement ", so the count
  // must equal the bake's 7569.
  EXPECT_EQ(occurrences(ring, "<path class=\"placement "), 7569u);

  // A bake with one line changed, drawn against the original.
  const fs::path a = out_.path() / "a";
  const fs::path b = out_.path() / "b";
  // Both bakes use the same archives and area, so their files start out identical.
  for (const fs::path& dir : {a, b}) {
    ASSERT_EQ(
        run(with_archives({"bake", "--out", dir.string(), "--area", "0xA9B4:0xAAB5"})).exit_status,
        0);
  }
  std::string text = slurp(b / "0xAAB5.scenery.jsonl");
  // The first 9 characters from the match are replaced. That is the 8 of "\"scale\":" plus the
  // first character of the value, so "\"scale\":1.0" would become "\"scale\":9.0".
  text.replace(text.find("\"scale\":"), 9, "\"scale\":9");
  std::ofstream(b / "0xAAB5.scenery.jsonl", std::ios::binary) << text;
  // The map draws bake a and marks where bake b differs. Only 0xAAB5 was edited, so one landblock
  // is reported.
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
  // The upper-case ".PNG" extension must still select PNG output, which the signature check
  // further down confirms.
  const fs::path png = out_.path() / "ring.PNG";
  ProcessResult result =
      run({"map", "--portal", portal(), "--cell", cell(), "--all", "--out", png.string()});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_TRUE(result.err.starts_with(archives_line() +
                                     "ostrevane-scenery: drew 169 landblocks, 7569 placements"))
      << result.err;
  // The file must start with the standard PNG signature.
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
  // A --bake directory that does not exist fails after the archives line with "read bake
  // directory".
  ProcessResult result = run({"map", "--portal", portal(), "--cell", cell(), "--bake", missing,
                              "--out", (out_.path() / "m.svg").string()});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_TRUE(
      result.err.starts_with(archives_line() + "Error: read bake directory " + missing + "\n"))
      << result.err;

  const fs::path file = out_.path() / "file";
  std::ofstream(file) << "x";
  // As with bake, a regular file in the output path stops the map from creating its directory.
  result = run({"map", "--portal", portal(), "--cell", cell(), "--out", (file / "m.svg").string()});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_TRUE(
      result.err.starts_with(archives_line() + "Error: create directory " + file.string() + "\n"))
      << result.err;
}

}  // namespace
}  // namespace ostrevane
