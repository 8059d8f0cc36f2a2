/*
 * Tests diff_bakes, which compares two directories of baked landblock files (one
 * NAME.scenery.jsonl per landblock, optionally with a manifest.tsv) and returns a BakeDiff. The
 * BakeDiff holds per-category counts in a DiffSummary, the drifted landblocks with their differing
 * lines and members, file and manifest problems, provenance differences and the kind of each side.
 * Each test builds two BakeDir helpers, writes them under the fixture's temporary directory,
 * sometimes damages the written files afterwards, then runs the diff. The cases show that the diff
 * checks manifest rows against the files read, unless it is told to trust them. They also show
 * that identical() depends on the sides' kinds and provenance as well as on equal files.
 */
#include "diff/bake_diff.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cmath>
#include <functional>

#include "area/area.h"
#include "bake/open_world.h"
#include "bake_manifest/manifest.h"
#include "demo_world/demo_world.h"
#include "diff/bake_dir.h"
#include "landblock_files/placement_line.h"
#include "parallel_bake/area_bake.h"
#include "platform/paths.h"
#include "test_support.h"

namespace ostrevane::diff {

// GoogleTest finds these PrintTo overloads by argument-dependent lookup in the diff namespace, so
// a failing EXPECT_EQ on a summary or a member difference prints the fields instead of raw bytes.
void PrintTo(const DiffSummary& s, std::ostream* out) {
  *out << "{compared " << s.compared << ", identical " << s.identical << ", text " << s.drifted_text
       << ", bits " << s.drifted_bits << ", unreadable " << s.unreadable << ", only A "
       << s.only_in_a << ", only B " << s.only_in_b << ", file problems " << s.file_problems
       << ", manifest problems " << s.manifest_problems << ", incomplete " << s.incomplete << "}";
}

// A missing b_minus_a prints as "none" and missing ulps as "no", which are the nullopt cases the
// member tests expect.
void PrintTo(const MemberDifference& m, std::ostream* out) {
  *out << m.member << ": " << m.a << " -> " << m.b << " (" << m.b_minus_a.value_or("none") << ", "
       << (m.ulps ? std::to_string(*m.ulps) : "no") << " ulps)";
}

namespace {

using testing::BakeDir;
using testing::edit;
using testing::placements;
using testing::slurp;
using testing::spill;
namespace fs = std::filesystem;

// Three landblocks: three placements, two, and none (an empty file).
BakeDir base() {
  // 0xA9B6 gets an empty placement list, so its file has no lines yet still counts as one of the
  // three landblocks compared.
  BakeDir dir;
  dir.add(0xA9B4, placements(3)).add(0xA9B5, placements(2)).add(0xA9B6, {});
  return dir;
}

// The path the diff gives a file of `directory`: the directory's path as passed, a slash, the
// name (on Windows too, where the directory's own separators are backslashes).
std::string in(const fs::path& directory, std::string_view name) {
  // Built with platform::join_path rather than fs::path's operator/, so the expected string
  // matches how the diff spells the path.
  return platform::join_path(directory.string(), name);
}

// x of the second placement of 0xA9B4, as its line holds it.
constexpr const char* kX = "21.250000";

// A changed copy of `text`.
std::string with(std::string text, const std::string& from, const std::string& to) {
  // Replaces only the first occurrence. If `from` is missing, the test aborts at once instead of
  // going on to compare an unchanged copy.
  const std::size_t at = text.find(from);
  if (at == std::string::npos) std::abort();
  return text.replace(at, from.size(), to);
}

// Each test gets a fresh temporary directory in out_. a() and b() name the two sides inside it,
// and the run overloads write the sides and diff them.
class BakeDiffTest : public ::testing::Test {
 protected:
  fs::path a() const { return out_.path() / "a"; }
  fs::path b() const { return out_.path() / "b"; }

  BakeDiff run(const BakeDir& a_dir, const BakeDir& b_dir, const std::string& maths_a,
               const std::string& maths_b, CompareOptions options = {}) {
    // The maths name becomes the manifest's maths row; an empty name writes no manifest, which
    // makes the side an interrupted bake.
    a_dir.write(a(), maths_a);
    b_dir.write(b(), maths_b);
    return run(options);
  }
  BakeDiff run(CompareOptions options = {}) {
    // A failed diff records its error report as a test failure and returns an empty BakeDiff, so
    // later expectations fail against default values instead of dereferencing an error.
    auto result = diff_bakes(a().string(), b().string(), options);
    EXPECT_TRUE(result) << (result ? "" : result.error().report());
    return result ? std::move(*result) : BakeDiff{};
  }

  ostrevane::testing::TempDir out_;
};

// The arguments follow DiffSummary's field order as PrintTo lists it: compared, identical, text
// drift, bits drift, unreadable, only in A, only in B, file problems, manifest problems, then
// incomplete sides, which defaults to zero.
DiffSummary summary(std::size_t compared, std::size_t identical, std::size_t text, std::size_t bits,
                    std::size_t unreadable, std::size_t only_a, std::size_t only_b,
                    std::size_t file_problems, std::size_t manifest_problems,
                    std::size_t incomplete = 0) {
  return {compared,      identical,         text,      bits, unreadable, only_a, only_b,
          file_problems, manifest_problems, incomplete};
}

// Pairs of bake directories and what the diff finds in them.
TEST_F(BakeDiffTest, FindsWhatDiffersBetweenTwoBakes) {
  using Build = std::function<void(BakeDir & a, BakeDir & b)>;
  using After = std::function<void(const fs::path& a, const fs::path& b)>;
  const Build same = [](BakeDir&, BakeDir&) {};
  const After untouched = [](const fs::path&, const fs::path&) {};
  // Changes B's text before it is written, so B's manifest describes the changed file: the "one
  // digit" cases count text drift but no file problem.
  const Build b_one_digit = [](BakeDir&, BakeDir& b) {
    b.add_text(0xA9B4, with(b.file(0xA9B4), kX, "21.250010"));
  };
  // Runs after writing, so A's file no longer matches its manifest row. The diff counts a file
  // problem only when it reads the files instead of trusting manifests.
  const After a_edited = [](const fs::path& a, const fs::path&) {
    edit(a / "0xA9B4.scenery.jsonl", kX, "21.250003");
  };
  // -0.0f prints as the same six decimals as 0.0f, so only the bits differ: the cases using this
  // count bits drift and no text drift, with or without trusting manifests.
  const Build b_negative_zero = [](BakeDir&, BakeDir& b) {
    std::vector<scenery::Placement> p = placements(2);
    p[1].qx = -0.0f;  // written 0.000000 as before; its bits differ
    b.add(0xA9B5, p);
  };
  // Removes a file that B's manifest still lists. Read files find it unreadable, while trusted
  // manifests still report B's landblock as identical.
  const After b_file_deleted = [](const fs::path&, const fs::path& b) {
    fs::remove(b / "0xA9B4.scenery.jsonl");
  };
  const struct {
    const char* name;
    std::string maths_a;  // empty: no manifest (an incomplete bake: the directory is not a run)
    std::string maths_b;
    Build build;
    After after;
    bool trust;  // --trust-manifests
    DiffSummary expected;
    bool identical;
  } cases[] = {
      {"identical, manifests", "system", "system", same, untouched, false,
       summary(3, 3, 0, 0, 0, 0, 0, 0, 0), true},
      {"identical, trusting manifests", "system", "system", same, untouched, true,
       summary(3, 3, 0, 0, 0, 0, 0, 0, 0), true},
      // Files without a manifest are an interrupted bake, whatever they hold.
      {"interrupted bakes", "", "", same, untouched, false, summary(3, 3, 0, 0, 0, 0, 0, 0, 0, 2),
       false},
      {"an interrupted bake on one side", "system", "", same, untouched, false,
       summary(3, 3, 0, 0, 0, 0, 0, 0, 0, 1), false},
      {"other maths only", "system", "portable", same, untouched, false,
       summary(3, 3, 0, 0, 0, 0, 0, 0, 0), true},
      {"one digit, manifests", "system", "system", b_one_digit, untouched, false,
       summary(3, 2, 1, 0, 0, 0, 0, 0, 0), false},
      {"one digit, no manifests", "", "", b_one_digit, untouched, false,
       summary(3, 2, 1, 0, 0, 0, 0, 0, 0, 2), false},
      {"a line added", "system", "system",
       [](BakeDir&, BakeDir& b) { b.add(0xA9B5, placements(3)); }, untouched, false,
       summary(3, 2, 1, 0, 0, 0, 0, 0, 0), false},
      {"missing in B", "system", "system", [](BakeDir&, BakeDir& b) { b.remove(0xA9B6); },
       untouched, false, summary(2, 2, 0, 0, 0, 1, 0, 0, 0), false},
      {"missing in A, no manifests", "", "", [](BakeDir& a, BakeDir&) { a.remove(0xA9B4); },
       untouched, false, summary(2, 2, 0, 0, 0, 0, 1, 0, 0, 2), false},
      {"bits differ under equal text", "system", "system", b_negative_zero, untouched, false,
       summary(3, 2, 0, 1, 0, 0, 0, 0, 0), false},
      {"bits differ, trusting manifests", "system", "system", b_negative_zero, untouched, true,
       summary(3, 2, 0, 1, 0, 0, 0, 0, 0), false},
      // A digit edited by hand where both rows agree: found by reading every file.
      {"edited after the bake, rows equal", "system", "system", same, a_edited, false,
       summary(3, 2, 1, 0, 0, 0, 0, 1, 0), false},
      {"edited after the bake, trusting manifests", "system", "system", same, a_edited, true,
       summary(3, 3, 0, 0, 0, 0, 0, 0, 0), true},
      {"edited where the rows differ", "system", "system", b_one_digit, a_edited, false,
       summary(3, 2, 1, 0, 0, 0, 0, 1, 0), false},
      {"edited where the rows differ, trusting manifests", "system", "system", b_one_digit,
       a_edited, true, summary(3, 2, 1, 0, 0, 0, 0, 1, 0), false},
      {"edited, files now equal", "system", "system", b_one_digit,
       [](const fs::path& a, const fs::path&) {
         // Makes A's file equal to B's text while A's manifest still describes the old text, so
         // the landblock is identical yet one file problem remains.
         edit(a / "0xA9B4.scenery.jsonl", kX, "21.250010");
       },
       false, summary(3, 3, 0, 0, 0, 0, 0, 1, 0), false},
      {"edited, one side only", "system", "system", [](BakeDir&, BakeDir& b) { b.remove(0xA9B4); },
       a_edited, false, summary(2, 2, 0, 0, 0, 1, 0, 1, 0), false},
      {"truncated file", "system", "system", same,
       [](const fs::path&, const fs::path& b) {
         // Shortens B's written file to 300 bytes, leaving text that matches neither A nor B's own
         // row: this counts as both text drift and a file problem.
         fs::resize_file(b / "0xA9B4.scenery.jsonl", 300);
       },
       false, summary(3, 2, 1, 0, 0, 0, 0, 1, 0), false},
      {"listed file deleted", "system", "system", same, b_file_deleted, false,
       summary(3, 2, 0, 0, 1, 0, 0, 1, 0), false},
      {"listed file deleted, trusting manifests", "system", "system", same, b_file_deleted, true,
       summary(3, 3, 0, 0, 0, 0, 0, 0, 0), true},
      {"listed file deleted where the rows differ", "system", "system", b_one_digit,
       b_file_deleted, false, summary(3, 2, 0, 0, 1, 0, 0, 1, 0), false},
      // Left by an earlier bake of a larger area, or copied in.
      {"a file its manifest does not list", "system", "system", same,
       [](const fs::path&, const fs::path& b) {
         // Copies the empty 0xA9B6 file under an id that no manifest row names. That is a file
         // problem, but not a landblock found only in B, so compared stays at 3.
         spill(b / "0xA9B7.scenery.jsonl", slurp(b / "0xA9B6.scenery.jsonl"));
       },
       false, summary(3, 3, 0, 0, 0, 0, 0, 1, 0), false},
      // A sparse file of 20 GiB: refused at the cap, not read whole.
      {"oversized file", "system", "system", same,
       [](const fs::path&, const fs::path& b) {
         // 20 << 30 bytes is 20 GiB. The expected summary counts the file as unreadable with one
         // file problem instead of reading it.
         fs::resize_file(b / "0xA9B5.scenery.jsonl", std::uintmax_t{20} << 30);
       },
       false, summary(3, 2, 0, 0, 1, 0, 0, 1, 0), false},
      {"file is a directory", "system", "", same,
       [](const fs::path&, const fs::path& b) {
         fs::remove(b / "0xA9B5.scenery.jsonl");
         // A directory with a landblock file's name counts as unreadable and as a file problem;
         // because B has no manifest, B is also the one incomplete side.
         fs::create_directory(b / "0xA9B5.scenery.jsonl");
       },
       false, summary(3, 2, 0, 0, 1, 0, 0, 1, 0, 1), false},
#ifndef _WIN32  // Windows file systems have no FIFOs
      {"file is a FIFO", "system", "system", same,
       [](const fs::path& a, const fs::path&) {
         fs::remove(a / "0xA9B6.scenery.jsonl");
         // A named pipe replaces A's empty file. Opening it for reading would block until a writer
         // appears, so this case also shows that the diff reports it as unreadable without
         // waiting.
         ASSERT_EQ(::mkfifo((a / "0xA9B6.scenery.jsonl").c_str(), 0600), 0);
       },
       false, summary(3, 2, 0, 0, 1, 0, 0, 1, 0), false},
#endif
      {"malformed manifest", "system", "system", same,
       [](const fs::path& a, const fs::path&) { edit(a / "manifest.tsv", "\t3\t", "\t03\t"); },
       false, summary(3, 3, 0, 0, 0, 0, 0, 0, 1), false},
  };
  // Each case starts from clean directories and two copies of base(). build changes the BakeDirs
  // before writing, and after changes the files once the files and manifests exist.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(a());
    fs::remove_all(b());
    BakeDir a_dir = base();
    BakeDir b_dir = base();
    c.build(a_dir, b_dir);
    a_dir.write(a(), c.maths_a);
    b_dir.write(b(), c.maths_b);
    c.after(a(), b());
    CompareOptions options;
    options.trust_manifests = c.trust;
    const BakeDiff result = run(options);
    EXPECT_EQ(result.summary, c.expected);
    EXPECT_EQ(result.identical(), c.identical);
    // Only A on system maths and B on portable maths makes maths_differ true here, and that
    // difference alone does not stop identical().
    EXPECT_EQ(result.maths_differ(), c.maths_a == "system" && c.maths_b == "portable");
  }
}

// The manifests' provenance rows, compared first: a difference there explains drift and is not by
// itself one; a side without them (an older bake) is unknown.
TEST_F(BakeDiffTest, ComparesWhereTheBakesCameFrom) {
  const std::vector<bake_manifest::ManifestField> rows = {{"cell_path", "/data/cell.dat"},
                                                          {"cell_size", "107776"},
                                                          {"cell_sha256", std::string(64, 'c')},
                                                          {"compiler", "g++ 12.2.0"},
                                                          {"floats", "six"}};
  BakeDir a_dir = base();
  BakeDir b_dir = base();
  a_dir.provenance = rows;
  b_dir.provenance = rows;
  // Row 0 is the cell path and row 3 the compiler. The path change becomes a note because the cell
  // size and digest still agree, while the compiler change is a difference.
  b_dir.provenance[0].value = "/elsewhere/cell.dat";
  b_dir.provenance[3].value = "g++ 13.1.0";
  // The maths rows also differ and come first among the differences, which explain drift without
  // being drift, so identical() stays true with equal files.
  BakeDiff result = run(a_dir, b_dir, "system", "portable");
  const std::vector<ProvenanceDifference> expected = {
      {"different maths", {"maths"}, {"system"}, {"portable"}},
      {"different compiler", {"compiler"}, {"g++ 12.2.0"}, {"g++ 13.1.0"}}};
  EXPECT_EQ(result.provenance.differences, expected);
  ASSERT_EQ(result.provenance.notes.size(), 1u);
  EXPECT_EQ(result.provenance.notes[0].what, "the same cell archive at another path");
  EXPECT_TRUE(result.identical());

  // An older bake on one side: its provenance unknown, only the maths compared.
  fs::remove_all(a());
  fs::remove_all(b());
  // With its rows cleared, A reads as an older bake: its provenance is unknown, only the maths
  // rows are compared, and those are equal here.
  a_dir.provenance.clear();
  result = run(a_dir, b_dir, "system", "system");
  EXPECT_TRUE(result.a.provenance_unknown);
  EXPECT_FALSE(result.b.provenance_unknown);
  EXPECT_TRUE(result.provenance.differences.empty());
  EXPECT_TRUE(result.identical());
}

// Where a side's landblocks come from, and whether it can be identical to anything.
TEST_F(BakeDiffTest, SaysWhatKindOfDirectoryEachSideIs) {
  const struct {
    const char* name;
    std::string a;  // directories under the test's own, made with the files of base()
    std::string b;
    bool manifests;
    std::vector<std::string> others;  // more directories made beside them
    SideKind kind_a;
    SideKind kind_b;
    bool identical;
  } cases[] = {
      {"bakes", "a", "b", true, {}, SideKind::kBake, SideKind::kBake, true},
      {"the runs of a determinism check",
       "x/run1",
       "x/run2",
       false,
       {},
       SideKind::kDeterminismRun,
       SideKind::kDeterminismRun,
       true},
      {"runs given with a trailing separator",
       "x/run1/",
       "x/run2/",
       false,
       {},
       SideKind::kDeterminismRun,
       SideKind::kDeterminismRun,
       true},
      {"a run against a bake",
       "y/run2",
       "b",
       false,
       {"y/run1"},
       SideKind::kDeterminismRun,
       SideKind::kIncomplete,
       false},
      // A run1 with no run2 beside it is not a determinism run.
      {"a lone run1",
       "x/run1",
       "z/b",
       false,
       {},
       SideKind::kIncomplete,
       SideKind::kIncomplete,
       false},
      {"interrupted bakes",
       "a",
       "b",
       false,
       {},
       SideKind::kIncomplete,
       SideKind::kIncomplete,
       false},
  };
  // Each case writes base() at both paths under a fresh root and adds the extra directories. All
  // three landblocks are identical in every case, so the side kinds alone decide identical().
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path root = out_.path() / "kinds";
    fs::remove_all(root);
    base().write(root / c.a, c.manifests ? "system" : "");
    base().write(root / c.b, c.manifests ? "system" : "");
    // The extra directories count only by name: an empty y/run1 beside y/run2 is enough to make
    // y/run2 a determinism run.
    for (const std::string& other : c.others) fs::create_directories(root / other);
    auto result = diff_bakes((root / c.a).string(), (root / c.b).string());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->a.kind, c.kind_a);
    EXPECT_EQ(result->b.kind, c.kind_b);
    EXPECT_EQ(result->summary.identical, 3u);
    EXPECT_EQ(result->identical(), c.identical);
  }
}

// A bake with exact floats writes each float as the shortest decimal of its binary32: a drift
// shows as the distance of the two values in binary32 steps.
TEST_F(BakeDiffTest, ExactFloatsGiveTheDistanceInUnitsInTheLastPlace) {
  const std::string six = landblock_files::placement_line(testing::placement(1));
  // Turns the six-decimal line into the exact form by hand: x's 21.250000 becomes 21.25 and qx's
  // 0.000000 becomes 0.
  const std::string exact = with(with(six, kX, "21.25"), "\"qx\":0.000000", "\"qx\":0");
  // Near 21.25 a binary32 step is 2^-19, about 0.0000019. So 21.250002 is one step up, and
  // 21.249962 is 20 steps, about 0.000038, down. 0 and -0 count as one step apart, as do 0 and the
  // smallest subnormal, written 1e-45.
  const struct {
    const char* name;
    std::string b_line;
    std::vector<MemberDifference> members;
  } cases[] = {
      {"one step up",
       with(exact, "21.25", "21.250002"),
       {{"x", "21.25", "21.250002", "0.000002", 1}}},
      {"twenty steps down",
       with(exact, "21.25", "21.249962"),
       {{"x", "21.25", "21.249962", "-0.000038", 20}}},
      {"zero's other sign", with(exact, "\"qx\":0", "\"qx\":-0"), {{"qx", "0", "-0", "0", 1}}},
      {"the smallest float",
       with(exact, "\"qx\":0", "\"qx\":1e-45"),
       {{"qx", "0", "1e-45", "0.000000000000000000000000000000000000000000001", 1}}},
      // The same bits in the six decimals' form: only the text differs.
      {"the other form",
       with(exact, "21.25", "21.250000"),
       {{"x", "21.25", "21.250000", "0.000000", 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BakeDir a_dir;
    BakeDir b_dir;
    a_dir.add_text(0xA9B4, exact + "\n");
    b_dir.add_text(0xA9B4, c.b_line + "\n");
    fs::remove_all(a());
    fs::remove_all(b());
    // Both sides get a manifest, and the one landblock differs in a single line, so exactly one
    // drifted line carries the member figures.
    const BakeDiff result = run(a_dir, b_dir, "system", "system");
    ASSERT_EQ(result.drifted.size(), 1u);
    ASSERT_EQ(result.drifted[0].lines.size(), 1u);
    const LineDifference& line = result.drifted[0].lines[0];
    // The streamed message is evaluated only when the expectation fails, that is when malformed
    // has an entry, so index 0 is then in range.
    EXPECT_TRUE(line.malformed.empty()) << line.malformed[0].message;
    EXPECT_EQ(line.members, c.members);
  }
}

// Bakes of the same placements in the two float forms: every line differs in text, yet the rows'
// bit digests agree. That is no drift, and not "identical" either; a changed placement or a file
// edited after the bake is still found.
TEST_F(BakeDiffTest, TheSameBitsInAnotherFloatFormAreNotDrift) {
  using landblock_files::FloatForm;
  const auto form_rows = [](const char* form) {
    return std::vector<bake_manifest::ManifestField>{{"floats", form}};
  };
  std::vector<scenery::Placement> moved = testing::placements(3);
  // nextafter toward 1000 moves y of the second placement exactly one binary32 step up, a change
  // the exact form shows in its text.
  moved[1].y = std::nextafter(moved[1].y, 1000.0f);
  struct Case {
    const char* name;
    std::vector<scenery::Placement> b_placements;
    const char* b_form;
    bool b_edited;
    std::vector<std::uint16_t> form_only;
    std::size_t drifted;
    std::size_t file_problems;
  };
  // With equal bits, both landblocks differ only by form. Moving one float leaves 0xA9B4 drifted
  // and only 0x0102 form-only. Editing B's file after the bake makes 0xA9B4 both drift and a file
  // problem.
  const Case cases[] = {
      {"same bits", testing::placements(3), "exact", false, {0x0102, 0xA9B4}, 0, 0},
      {"one float a step away", moved, "exact", false, {0x0102}, 1, 0},
      {"edited after the bake", testing::placements(3), "exact", true, {0x0102}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BakeDir a_dir;
    BakeDir b_dir;
    a_dir.add(0x0102, testing::placements(2)).add(0xA9B4, testing::placements(3));
    b_dir.add(0x0102, testing::placements(2), FloatForm::kExact)
        .add(0xA9B4, c.b_placements, FloatForm::kExact);
    a_dir.provenance = form_rows("six");
    b_dir.provenance = form_rows(c.b_form);
    fs::remove_all(a());
    fs::remove_all(b());
    a_dir.write(a());
    b_dir.write(b());
    // Changes x of B's 0xA9B4 after its row was made, so the file's text matches neither its row
    // nor A's bits.
    if (c.b_edited) {
      testing::edit(b() / landblock_files::landblock_file_name(0xA9B4), "\"x\":21.25",
                    "\"x\":21.5");
    }
    const BakeDiff result = run();
    EXPECT_EQ(result.float_form_only, c.form_only);
    EXPECT_EQ(result.summary.float_form_only, c.form_only.size());
    EXPECT_EQ(result.drifted.size(), c.drifted);
    EXPECT_EQ(result.file_problems.size(), c.file_problems);
    // Sides in different float forms are never reported identical here, even when every landblock
    // differs only by form.
    EXPECT_FALSE(result.identical());
    if (c.drifted > 0) {
      ASSERT_FALSE(result.drifted[0].lines.empty());
      EXPECT_EQ(result.drifted[0].id, 0xA9B4);
    }
  }
  // Both written in one form: the same placements are identical, as always.
  BakeDir a_dir;
  a_dir.add(0xA9B4, testing::placements(3), FloatForm::kExact);
  a_dir.provenance = form_rows("exact");
  fs::remove_all(a());
  fs::remove_all(b());
  a_dir.write(a());
  a_dir.write(b());
  EXPECT_TRUE(run().identical());
}

// Every differing line is counted; the first ones are kept, over all landblocks, up to the bound;
// an area leaves the landblocks outside it aside.
TEST_F(BakeDiffTest, CountsEveryDifferingLineAndKeepsTheFirstOnes) {
  BakeDir a_dir;
  BakeDir b_dir;
  std::vector<scenery::Placement> nudged = placements(6);
  for (scenery::Placement& p : nudged) p.y += 0.5f;
  for (const std::uint16_t id :
       {std::uint16_t{0x1010}, std::uint16_t{0x1011}, std::uint16_t{0x2010}}) {
    a_dir.add(id, placements(6));
    b_dir.add(id, nudged);
  }
  b_dir.add(0x1011, placements(4));  // two lines fewer, those left the same
  a_dir.write(a());
  b_dir.write(b());
  const struct {
    const char* name;
    std::size_t max_lines;
    std::optional<area::Rectangle> area;
    std::vector<std::uint16_t> drifted;
    std::vector<std::uint64_t> differing;
    std::vector<std::size_t> kept;
    std::uint64_t not_kept;
  } cases[] = {
      {"everything kept", 100, std::nullopt, {0x1010, 0x1011, 0x2010}, {6, 2, 6}, {6, 2, 6}, 0},
      {"bound of 7", 7, std::nullopt, {0x1010, 0x1011, 0x2010}, {6, 2, 6}, {6, 1, 0}, 7},
      {"no lines", 0, std::nullopt, {0x1010, 0x1011, 0x2010}, {6, 2, 6}, {0, 0, 0}, 14},
      {"one column", 100, area::Rectangle{0x1000, 0x10FF}, {0x1010, 0x1011}, {6, 2}, {6, 2}, 0},
      {"one landblock", 100, area::Rectangle{0x2010, 0x2010}, {0x2010}, {6}, {6}, 0},
  };
  // The differing lines are 6, 2 and 6, 14 in all. With a bound of 7, the first six of 0x1010 and
  // one of 0x1011 are kept and 14 - 7 = 7 are not. With a bound of 0, all 14 are left out. An area
  // also limits which landblocks are compared and counted.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CompareOptions options;
    options.max_lines = c.max_lines;
    options.area = c.area;
    const BakeDiff result = run(options);
    ASSERT_EQ(result.drifted.size(), c.drifted.size());
    for (std::size_t i = 0; i < c.drifted.size(); ++i) {
      EXPECT_EQ(result.drifted[i].id, c.drifted[i]);
      EXPECT_EQ(result.drifted[i].differing_lines, c.differing[i]);
      EXPECT_EQ(result.drifted[i].lines.size(), c.kept[i]);
    }
    EXPECT_EQ(result.lines_not_kept, c.not_kept);
    EXPECT_EQ(result.summary.compared, c.drifted.size());
    EXPECT_EQ(result.a.landblocks, c.drifted.size());
  }
  // Lines past the end of one file count, with the member figures of the lines both hold.
  const BakeDiff all = run();
  const LandblockDifference& shorter = all.drifted[1];
  EXPECT_EQ(shorter.lines_a, 6u);
  EXPECT_EQ(shorter.lines_b, 4u);
  ASSERT_EQ(shorter.lines.size(), 2u);
  EXPECT_EQ(shorter.lines[0].line, 5u);
  EXPECT_FALSE(shorter.lines[1].b);
  EXPECT_TRUE(shorter.members.empty());
  EXPECT_EQ(all.drifted[0].members.size(), 1u);
  EXPECT_EQ(all.drifted[0].members[0].member, "y");
  EXPECT_EQ(all.drifted[0].members[0].lines, 6u);
  EXPECT_GT(all.drifted[0].members[0].max_ulps.value_or(0), 0u);
}

TEST_F(BakeDiffTest, NamesTheMembersThatDifferAndByHowMuch) {
  BakeDir b_dir = base();
  std::vector<std::string> lines;
  for (const std::string_view line : landblock_files::split_lines(b_dir.file(0xA9B4)))
    lines.emplace_back(line);
  // The second line gets four kinds of change: a hex object id, x five binary32 steps above 21.25
  // (5 * 2^-19 is about 0.0000095), an integer index down by one, and scale replaced by NaN.
  std::string second = lines[1];
  second = with(second, kX, "21.250010");
  second = with(second, "\"0x01000023\"", "\"0x0100002A\"");
  second = with(second, "\"source_obj_idx\":1}", "\"source_obj_idx\":0}");
  second = with(second, "\"scale\":0.783399", "\"scale\":NaN");
  const std::string changed = lines[0] + "\n" + second + "\n" + lines[2] + "\n";
  b_dir.add_text(0xA9B4, changed);
  // Run once with manifests and once without: member analysis comes from the lines themselves, so
  // both runs must give the same result.
  for (const std::string maths : {"system", ""}) {
    const BakeDiff result = run(base(), b_dir, maths, maths);
    ASSERT_EQ(result.drifted.size(), 1u);
    const LandblockDifference& drift = result.drifted[0];
    EXPECT_EQ(drift.id, 0xA9B4);
    EXPECT_EQ(drift.drift, Drift::kText);
    EXPECT_EQ(drift.lines_a, 3u);
    EXPECT_EQ(drift.lines_b, 3u);
    EXPECT_EQ(drift.differing_lines, 1u);
    ASSERT_EQ(drift.lines.size(), 1u);
    const LineDifference& line = drift.lines[0];
    EXPECT_EQ(line.line, 2u);
    EXPECT_EQ(line.a->text, lines[1]);
    EXPECT_EQ(line.b->text, second);
    // Only x gets both a difference and a step count. The id string and NaN get neither, and the
    // integer gets a difference of -1 but no steps.
    const std::vector<MemberDifference> expected = {
        {"obj_id", "0x01000023", "0x0100002A", std::nullopt, std::nullopt},
        // 21.250010 reads as the fifth binary32 above 21.25 (steps of 2^-19 there).
        {"x", "21.250000", "21.250010", "0.000010", 5},
        {"scale", "0.783399", "NaN", std::nullopt, std::nullopt},
        {"source_obj_idx", "1", "0", "-1", std::nullopt},
    };
    EXPECT_EQ(line.members, expected);
    EXPECT_TRUE(line.malformed.empty());
    // Per member: the number of differing lines and the largest step count, absent where the
    // member has no float distance.
    const std::vector<MemberStat> stats = {{"obj_id", 1, std::nullopt},
                                           {"x", 1, 5},
                                           {"scale", 1, std::nullopt},
                                           {"source_obj_idx", 1, std::nullopt}};
    EXPECT_EQ(drift.members, stats);
  }
}

TEST_F(BakeDiffTest, MalformedLinesGiveTheirPathAndLine) {
  BakeDir a_dir = base();
  BakeDir b_dir = base();
  a_dir.add_text(0xA9B5, a_dir.file(0xA9B5) + "{\"obj_id\":oops}\n");
  b_dir.add_text(0xA9B5, b_dir.file(0xA9B5) + "not json at all\n");
  // A line longer than any placement line, in a landblock of its own.
  const std::string huge(100000, '7');
  a_dir.add_text(0xA9B6, huge + "\n");
  const BakeDiff result = run(a_dir, b_dir, "system", "system");
  ASSERT_EQ(result.drifted.size(), 2u);

  const LineDifference& garbage = result.drifted[0].lines.at(0);
  EXPECT_EQ(garbage.line, 3u);
  ASSERT_EQ(garbage.malformed.size(), 2u);
  EXPECT_EQ(garbage.malformed[0].side, Side::kA);
  EXPECT_EQ(garbage.malformed[0].path, in(a(), "0xA9B5.scenery.jsonl"));
  EXPECT_EQ(garbage.malformed[0].line, 3u);
  EXPECT_EQ(garbage.malformed[0].column, 11u);
  EXPECT_EQ(garbage.malformed[1].side, Side::kB);
  EXPECT_EQ(garbage.malformed[1].path, in(b(), "0xA9B5.scenery.jsonl"));
  EXPECT_EQ(garbage.malformed[1].line, 3u);
  EXPECT_EQ(garbage.malformed[1].column, 1u);
  EXPECT_TRUE(garbage.members.empty());

  const LandblockDifference& long_line = result.drifted[1];
  EXPECT_EQ(long_line.lines_a, 1u);
  EXPECT_EQ(long_line.lines_b, 0u);
  const LineDifference& first = long_line.lines.at(0);
  EXPECT_EQ(first.line, 1u);
  EXPECT_TRUE(first.a->truncated);
  // The kept text stops one character past the longest allowed placement line, which marks the
  // line as truncated without holding all 100000 characters.
  EXPECT_EQ(first.a->text.size(), landblock_files::kMaxPlacementLineLength + 1);
  EXPECT_FALSE(first.b);
  ASSERT_EQ(first.malformed.size(), 1u);
  EXPECT_NE(first.malformed[0].message.find("longer"), std::string::npos);
}

TEST_F(BakeDiffTest, AnEditAfterTheBakeShowsTheRowAndTheFile) {
  BakeDir a_dir = base();
  a_dir.write(a());
  base().write(b());
  const std::string path = in(a(), "0xA9B5.scenery.jsonl");
  // Appending a line after both sides were written leaves A's row at two lines and its old digest,
  // while the file now has three lines and a new SHA-256.
  const std::string edited = slurp(path) + "extra\n";
  spill(path, edited);
  const BakeDiff result = run();
  ASSERT_EQ(result.file_problems.size(), 1u);
  const FileProblem& problem = result.file_problems[0];
  EXPECT_EQ(problem.id, 0xA9B5);
  EXPECT_EQ(problem.side, Side::kA);
  EXPECT_EQ(problem.path, path);
  EXPECT_EQ(problem.kind, FileProblemKind::kEditedAfterBake);
  EXPECT_EQ(problem.manifest_lines, 2u);
  EXPECT_EQ(problem.file_lines, 3u);
  EXPECT_EQ(problem.manifest_sha256, a_dir.row(0xA9B5).text_digest);
  EXPECT_EQ(problem.file_sha256, digest::to_hex(digest::sha256(edited)));
}

TEST_F(BakeDiffTest, MalformedManifestsGiveTheirPathAndLine) {
  BakeDir a_dir = base();
  a_dir.write(a());
  base().write(b());
  struct Case {
    std::string manifest;
    std::size_t line;
  };
  // 65536 landblock rows of 148 bytes at most, the all row's 155, the maths row's 15 and the
  // provenance rows at their longest.
  constexpr std::size_t kLongestManifest =
      65536 * 148 + 155 + 15 +
      bake_manifest::kMaxProvenanceFields *
          (bake_manifest::kMaxFieldKeyLength + 2 + bake_manifest::kMaxFieldValueLength);
  const std::string good = slurp(a() / "manifest.tsv");
  const Case cases[] = {
      {with(good, "0xA9B5", "0xa9b5"), 2},
      {with(good, "\nmaths\tsystem", "\nmaths\tfast"), 5},
      {good.substr(0, good.size() - 1), 5},
      {good.substr(good.find('\n') + 1), 3},  // the all row no longer agrees
      {std::string(1000, '\0'), 1},
      // Longer than any manifest a bake writes: the line that reaches past that length.
      {std::string(16 << 20, 'x'), 1},
      {good + std::string(10 << 20, '\n'), kLongestManifest - good.size() + 6},
      // Lines ended as on Windows.
      {with(good, "\n", "\r\n"), 1},
  };
  for (const Case& c : cases) {
    spill(a() / "manifest.tsv", c.manifest);
    const BakeDiff result = run();
    ASSERT_EQ(result.manifest_problems.size(), 1u) << c.line;
    const ManifestProblem& problem = result.manifest_problems[0];
    EXPECT_EQ(problem.side, Side::kA);
    EXPECT_EQ(problem.path, in(a(), "manifest.tsv"));
    EXPECT_EQ(problem.line, c.line) << problem.message;
    // Only the Windows-line-ending case checks the message text; the others check just the line
    // number.
    if (c.manifest.find("\r\n") != std::string::npos) {
      EXPECT_EQ(problem.message,
                "the row ends in a carriage return: a manifest's rows end in a line feed alone");
    }
    // The side falls back to the files it lists.
    EXPECT_EQ(result.a.kind, SideKind::kMalformedManifest);
    // Falling back to the files it lists still gives three identical landblocks.
    EXPECT_EQ(result.summary.identical, 3u);
  }
}

TEST_F(BakeDiffTest, WithoutAManifestOnlyLandblockFileNamesCount) {
  // The runs of a determinism check, which writes no manifest.
  const fs::path run1 = out_.path() / "run1";
  const fs::path run2 = out_.path() / "run2";
  base().write(run1, "");
  base().write(run2, "");
  // None of these names is an upper-case 0x-prefixed four-digit hex id followed by exactly
  // ".scenery.jsonl", and 0xA9B7 is a directory. run1 still counts three landblocks and stays
  // identical to run2.
  for (const char* name :
       {"0xa9b7.scenery.jsonl", "0xA9B7.scenery.jsonl.bak", "0xA9B7.jsonl", "0xA9B7G.scenery.jsonl",
        "0x1A9B7.scenery.jsonl", "A9B7.scenery.jsonl", "manifest.tsv.old", "notes.txt"}) {
    spill(run1 / name, "x\n");
  }
  fs::create_directory(run1 / "0xA9B7");
  const auto result = diff_bakes(run1.string(), run2.string());
  ASSERT_TRUE(result);
  EXPECT_EQ(result->a.landblocks, 3u);
  EXPECT_EQ(result->a.kind, SideKind::kDeterminismRun);
  EXPECT_TRUE(result->identical());
}

TEST_F(BakeDiffTest, DirectoriesThatCannotBeReadAreErrorsNamingThePath) {
  base().write(a());
  fs::create_directories(b());
  spill(out_.path() / "file", "x");
  const std::string file = (out_.path() / "file").string();
  const std::string missing = (out_.path() / "missing").string();
  const auto fails = [](const std::string& x, const std::string& y, const std::string& context) {
    const auto result = diff_bakes(x, y);
    ASSERT_FALSE(result) << context;
    // The first entry of the chain is the context naming the path, and at least one more entry,
    // the cause, follows it.
    EXPECT_EQ(result.error().chain().front(), context);
    EXPECT_GE(result.error().chain().size(), 2u);
  };
  fails(a().string(), missing, "read directory " + missing);
  // A regular file given as a bake directory fails in the same way as a missing directory.
  fails(file, a().string(), "read directory " + file);
  // A manifest.tsv that exists but is no file.
  fs::create_directory(b() / "manifest.tsv");
  fails(a().string(), b().string(), "read " + in(b(), "manifest.tsv"));
}

// Two bakes of the demo world's ring, the second nudged through the bake's test seam.
TEST(BakeDiffOfDemoBakes, FindsTextAndBitsDrift) {
  ostrevane::testing::TempDir dir;
  const demo_world::DemoWorld world = demo_world::make_demo_world({});
  auto opened = bake::open_world(dir.write("portal.dat", world.portal).string(),
                                 dir.write("cell.dat", world.cell).string());
  ASSERT_TRUE(opened);
  const bake::BakeInputs inputs{opened->region, opened->portal, opened->cell};
  // The ring bakes to 169 landblocks, the count that both summaries below check.
  const std::vector<std::uint16_t> ids = area::landblock_ids(area::kRing);
  // Bakes the given ids into `out` with `jobs` workers and the per-landblock adjust hook, then
  // writes a manifest with maths "system" from the rows the bake returned.
  const auto bake_into = [&](const fs::path& out, std::size_t jobs, auto adjust) {
    fs::create_directories(out);
    parallel_bake::AreaBakeOptions options;
    options.jobs = jobs;
    options.out_dir = out.string();
    options.adjust_placements = adjust;
    parallel_bake::CachePool caches;
    auto result = parallel_bake::bake_area(inputs, ids, options, caches);
    ASSERT_TRUE(result);
    spill(out / "manifest.tsv", bake_manifest::format_manifest(bake_manifest::make_manifest(
                                    std::move(result->rows), "system")));
  };
  const auto none = [](std::uint16_t, std::vector<scenery::Placement>&) {};
  bake_into(dir.path() / "one", 1, none);
  // Bakes with one and with two jobs must give identical results, so the worker count does not
  // change the output.
  bake_into(dir.path() / "two", 2, none);
  bake_into(dir.path() / "nudged", 2, [](std::uint16_t id, std::vector<scenery::Placement>& p) {
    if (id == 0xA9B4 && !p.empty()) p[0].qx = -0.0f;     // the same text, other bits
    if (id == 0xA9B5 && p.size() > 3) p[3].x += 0.001f;  // other text
  });

  auto same = diff_bakes((dir.path() / "one").string(), (dir.path() / "two").string());
  ASSERT_TRUE(same);
  EXPECT_TRUE(same->identical());
  EXPECT_EQ(same->summary.identical, 169u);

  auto nudged = diff_bakes((dir.path() / "one").string(), (dir.path() / "nudged").string());
  ASSERT_TRUE(nudged);
  EXPECT_EQ(nudged->summary, summary(169, 167, 1, 1, 0, 0, 0, 0, 0));
  ASSERT_EQ(nudged->drifted.size(), 2u);
  EXPECT_EQ(nudged->drifted[0].id, 0xA9B4);
  EXPECT_EQ(nudged->drifted[0].drift, Drift::kBits);
  const LandblockDifference& text = nudged->drifted[1];
  EXPECT_EQ(text.id, 0xA9B5);
  EXPECT_EQ(text.drift, Drift::kText);
  ASSERT_EQ(text.lines.size(), 1u);
  EXPECT_EQ(text.lines[0].line, 4u);
  ASSERT_EQ(text.lines[0].members.size(), 1u);
  const MemberDifference& x = text.lines[0].members[0];
  EXPECT_EQ(x.member, "x");
  // A thousandth, give or take the float's rounding near the landblock's far edge.
  EXPECT_NEAR(std::stod(*x.b_minus_a), 0.001, 0.00002) << x.a << " " << x.b;
}

}  // namespace
}  // namespace ostrevane::diff
