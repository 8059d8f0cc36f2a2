// Runs the ostrevane-dat program on archives made by the writer.
#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "apps/run_process.h"
#include "dat/strings.h"
#include "error_chain/error_chain.h"
#include "formats/scene.h"
#include "inspect/sample_records.h"
#include "test_support.h"
#include "write/archive_writer.h"
#include "write/scene_encoder.h"

namespace ostrevane {
namespace {

using testing::ProcessResult;

// A scene-range id whose bytes are cut short, so show must fail with the scene decoder's error
// context.
constexpr std::uint32_t kTruncatedSceneId = 0x12000009;
// An id that matches no kind show knows, holding a whole scene, so it can be read only with --as.
constexpr std::uint32_t kSceneUnderOddId = 0x0000ABCE;
// Holds float_scene(), used to check how show prints floats.
constexpr std::uint32_t kFloatSceneId = 0x1200000F;
// Short enough to end inside the first object's frame.
constexpr std::size_t kTruncatedSceneSize = 8 + 4 + 10;

// A one-object scene: frequency 0.1 checks that floats print in their shortest form, and a quiet
// NaN in displace_x checks how a value JSON cannot hold as a number is written.
std::vector<std::uint8_t> float_scene() {
  formats::Scene scene;
  scene.id = kFloatSceneId;
  formats::ObjectDesc object;
  object.frequency = 0.1f;
  object.displace_x = std::numeric_limits<float>::quiet_NaN();
  scene.objects = {object};
  return write::encode_scene(scene);
}

class OstrevaneDatTool : public ::testing::Test {
 protected:
  // Writes two archives into the test's temporary directory. portal.dat uses 256-byte blocks and
  // holds a 3000-byte compressed region, a 4-byte file ending in a NUL, and an empty file.
  // records.dat uses 512-byte blocks and holds every sample record plus four odd ones.
  void SetUp() override {
    std::vector<write::ArchiveFile> files(3);
    files[0].id = 0x13000000;
    files[0].bytes = std::vector<std::uint8_t>(3000, 'r');
    files[0].compress = true;
    files[1].id = 0x0000ABCD;
    files[1].bytes = {'h', 'i', '\n', 0};
    files[2].id = 0x01000001;
    archive_ = dir_.write("portal.dat", write::write_archive(files, 256).bytes).string();

    // One record of each kind, every other one compressed, and a few odd ones.
    std::vector<write::ArchiveFile> records;
    // Compression alternates per record, starting with stored, so both storage paths are covered
    // across the kinds.
    bool compress = false;
    for (test::SampleRecord& record : test::sample_records()) {
      records.push_back({.id = record.id, .bytes = std::move(record.bytes), .compress = compress});
      compress = !compress;
    }
    // This is the same cut that ShowReportsATruncatedRecordWithItsContext makes to build its
    // expected error, so the two byte strings match.
    auto truncated = test::sample_scene().bytes;
    truncated.resize(kTruncatedSceneSize);
    records.push_back({.id = kTruncatedSceneId, .bytes = truncated});
    records.push_back({.id = kSceneUnderOddId, .bytes = test::sample_scene().bytes});
    // 0x0100FFFF has both a graphics-object top byte and landblock low bits; it holds a landblock
    // so show's choice between the two forms can be checked.
    records.push_back({.id = 0x0100FFFF, .bytes = test::sample_cell_landblock().bytes});
    records.push_back({.id = kFloatSceneId, .bytes = float_scene()});
    records_ = dir_.write("records.dat", write::write_archive(records, 512).bytes).string();
  }

  // Runs the dat tool with a 60-second timeout and the test's environment stripped of OSTREVANE_
  // variables.
  static ProcessResult run(const std::vector<std::string>& args) {
    return testing::run_process(OSTREVANE_DAT_TOOL, args, {}, ".", 60000);
  }

  // The document `show` prints for `id`, checked to have succeeded.
  nlohmann::json show(const std::vector<std::string>& args) {
    // Prepends the subcommand and the records archive to the caller's arguments.
    std::vector<std::string> all = {"show", records_};
    all.insert(all.end(), args.begin(), args.end());
    const ProcessResult r = run(all);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Parsing without exceptions gives a discarded value on bad output, so a comparison fails
    // instead of the test throwing.
    return nlohmann::json::parse(r.out, nullptr, false);
  }

  testing::TempDir dir_;
  std::string archive_;
  std::string records_;
};

TEST_F(OstrevaneDatTool, ListsEntriesSortedById) {
  const ProcessResult r = run({"list", archive_});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  // The line format is ID STORED_SIZE STORAGE SIZE OFFSET. The small file and the empty file have
  // fixed sizes, but the region's line is checked only up to its id because its compressed size
  // varies.
  const std::vector<std::string> prefixes = {"0x0000ABCD 4 stored 4 0x",
                                             "0x01000001 0 stored 0 0x00000000\n", "0x13000000 "};
  std::size_t at = 0;
  for (const std::string& prefix : prefixes) {
    EXPECT_EQ(r.out.compare(at, prefix.size(), prefix), 0) << r.out;
    // Moves to the start of the next line. The check below that `at` ends at the output's size
    // shows there are exactly these three lines.
    at = r.out.find('\n', at) + 1;
  }
  EXPECT_EQ(at, r.out.size());
  // The compressed region: its stored size, then the 3000 bytes get writes.
  EXPECT_NE(r.out.find(" compressed 3000 0x"), std::string::npos) << r.out;
}

// A compressed entry too short to declare a length is as long as it is stored; one whose data
// lie past the archive's end shows its length as "-", and the list goes on.
TEST_F(OstrevaneDatTool, ListShowsLengthsItCannotReadAsADash) {
  // The archive is built by hand so the returned entries can be damaged before the directory is
  // written from them. tiny is flagged compressed but holds 2 plain bytes; lost points far past
  // the end of the file.
  write::ArchiveImage image(256);
  const std::vector<std::uint8_t> two = {7, 8};
  dat::DatFileEntry tiny = image.append_file(0x01000001, two, /*compress=*/false);
  tiny.bit_flags = 1;  // flagged compressed, 2 bytes stored
  dat::DatFileEntry lost = image.append_file(0x01000002, std::vector<std::uint8_t>(40, 1), true);
  lost.offset = 0x7FFFFF00;  // far past the end
  // The root directory is written from the modified copies, so the archive on disk carries the
  // damage.
  image.header().root_offset = image.append_directory(std::vector{tiny, lost});
  const std::string path = dir_.write("damaged.dat", image.finish()).string();

  const ProcessResult r = run({"list", path});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  // tiny shows a length equal to its 2 stored bytes; lost shows its stored size but "-" for its
  // length.
  EXPECT_EQ(r.out, "0x01000001 2 compressed 2 0x" + dat::hex_upper(tiny.offset, 8) + "\n" +
                       "0x01000002 " + std::to_string(lost.size) + " compressed - 0x7FFFFF00\n");
}

TEST_F(OstrevaneDatTool, InfoShowsHeaderAndEntryCount) {
  const ProcessResult r = run({"info", archive_});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_NE(r.out.find("block_size:     256\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("entries:        3\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("magic:          0x5654534F\n"), std::string::npos) << r.out;
}

TEST_F(OstrevaneDatTool, GetWritesTheDecompressedBytes) {
  const ProcessResult region = run({"get", archive_, "0x13000000"});
  EXPECT_EQ(region.exit_status, 0) << region.err;
  EXPECT_EQ(region.out, std::string(3000, 'r'));
  // Ids are accepted without 0x and in lower case, as "abcd" and "01000001" show.
  const ProcessResult small = run({"get", archive_, "abcd"});
  EXPECT_EQ(small.exit_status, 0) << small.err;
  // The length is given so the trailing NUL is kept; get writes raw bytes, NUL included.
  EXPECT_EQ(small.out, std::string("hi\n\0", 4));
  const ProcessResult empty = run({"get", archive_, "01000001"});
  EXPECT_EQ(empty.exit_status, 0) << empty.err;
  EXPECT_EQ(empty.out, "");
  EXPECT_EQ(empty.err, "");
}

TEST_F(OstrevaneDatTool, FailuresPrintTheErrorReportWithThePath) {
  for (const char* command : {"get", "show"}) {
    // The id is absent from the archive: get and show both exit 1 with the same two-level report
    // and print nothing to standard output.
    const ProcessResult missing = run({command, archive_, "1200C0DE"});
    EXPECT_EQ(missing.exit_status, 1) << command;
    EXPECT_EQ(missing.err, "Error: fetch 0x1200C0DE from " + archive_ +
                               "\n\nCaused by:\n    File ID 0x1200C0DE not found in provider\n")
        << command;
    EXPECT_EQ(missing.out, "") << command;
  }

  const std::string nowhere = (dir_.path() / "nowhere.dat").string();
  const ProcessResult unopened = run({"list", nowhere});
  EXPECT_EQ(unopened.exit_status, 1);
  // With more than one cause, the causes are numbered from 0, outermost first.
  EXPECT_EQ(unopened.err, "Error: open " + nowhere +
                              "\n\nCaused by:\n    0: Failed to open file at " + nowhere +
                              ": No such file or directory (os error 2)\n"
                              "    1: No such file or directory (os error 2)\n");
}

TEST_F(OstrevaneDatTool, UsageErrorsNameTheArgument) {
  // Every case must exit 2, start with "ostrevane-dat: ", contain its message and print nothing to
  // standard output. For several cases only the argument's name is checked. "123456789" has nine
  // hex digits, one more than a file id allows.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{}, "A subcommand is required"},
      {{"frobnicate", "x"}, "unknown subcommand 'frobnicate'"},
      {{"list"}, "ARCHIVE is required"},
      {{"list", "a.dat", "b.dat"}, "b.dat"},
      {{"get", "a.dat"}, "ID is required"},
      {{"get", "a.dat", "0x"}, "ID: '0x' is not a file id"},
      {{"get", "a.dat", "xyz"}, "ID: 'xyz' is not a file id"},
      {{"get", "a.dat", "123456789"}, "ID: '123456789' is not a file id"},
      {{"show", "a.dat", "-1"}, "ID"},
      {{"show", "a.dat", "12000001", "--as", "Scene"}, "--as: Scene not in {region,scene,"},
      {{"show", "a.dat", "12000001", "--as"}, "--as"},
      {{"show", "a.dat", "12000001", "--pretty"}, "--pretty"},
  };
  for (const auto& c : cases) {
    // The argument list is printed so a failure shows which case it was.
    const std::string shown = ::testing::PrintToString(c.args);
    const ProcessResult r = run(c.args);
    EXPECT_EQ(r.exit_status, 2) << shown;
    EXPECT_TRUE(r.err.starts_with("ostrevane-dat: ")) << shown << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << shown << r.err;
    EXPECT_EQ(r.out, "") << shown;
  }
}

// Each subcommand's --help exits 0 and prints to standard output only; one phrase from each help
// text is checked.
TEST_F(OstrevaneDatTool, HelpForEverySubcommand) {
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"--help"}, "Exit status: 0 success, 1 failure"},          {{"info", "--help"}, "ARCHIVE"},
      {{"list", "--help"}, "ID STORED_SIZE STORAGE SIZE OFFSET"}, {{"get", "--help"}, "ID"},
      {{"show", "--help"}, "so 0x0100FFFF is a\nlandblock"},
  };
  for (const auto& c : cases) {
    const ProcessResult r = run(c.args);
    EXPECT_EQ(r.exit_status, 0) << c.args[0];
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(OstrevaneDatTool, ShowsEveryKindOfRecord) {
  // Every sample record is shown by its full 8-digit id. The --compact form must be one line and
  // must parse to the same document.
  for (const test::SampleRecord& record : test::sample_records()) {
    SCOPED_TRACE(record.kind);
    const std::string id = "0x" + dat::hex_upper(record.id, 8);
    const nlohmann::json document = show({id});
    EXPECT_TRUE(test::holds_expected(document, record));

    const ProcessResult compact = run({"show", records_, id, "--compact"});
    EXPECT_EQ(compact.exit_status, 0) << compact.err;
    // The only newline must be the last character, so the compact output is a single line.
    EXPECT_EQ(compact.out.find('\n'), compact.out.size() - 1);
    EXPECT_EQ(nlohmann::json::parse(compact.out, nullptr, false), document);
  }
}

TEST_F(OstrevaneDatTool, ShowWritesShortestFloatsAndNaNAsAString) {
  const ProcessResult r = run({"show", records_, "1200000F"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  // The six-space indent places these members inside the object within the pretty output. 0.1 must
  // print as is, not with float noise, and NaN as the string "NaN".
  EXPECT_NE(r.out.find("      \"frequency\": 0.1,\n      \"displace_x\": \"NaN\",\n"),
            std::string::npos)
      << r.out;
  // The output must still be valid JSON despite the NaN.
  EXPECT_TRUE(nlohmann::json::accept(r.out));
}

TEST_F(OstrevaneDatTool, ShowReportsATruncatedRecordWithItsContext) {
  // Decoding the same truncated bytes in this process gives the error the tool should print, once
  // wrapped in the tool's decode context.
  auto truncated = test::sample_scene().bytes;
  truncated.resize(kTruncatedSceneSize);
  dat::ByteCursor cursor(truncated);
  const auto reader_error = formats::Scene::unpack(cursor);
  // The decode must fail, and with at least one frame, or the expected report would say nothing
  // useful.
  ASSERT_FALSE(reader_error.has_value());
  ASSERT_FALSE(reader_error.error().frames().empty());
  const error_chain::ErrorChain expected =
      error_chain::ErrorChain::from(reader_error.error())
          .context("decode 0x12000009 from " + records_ + " as scene");

  // Standard error is not a terminal: a plain cause chain, outermost first, no escape sequences.
  const ProcessResult r = run({"show", records_, "0x12000009"});
  EXPECT_EQ(r.exit_status, 1);
  // The whole of standard error must equal that chain rendered in the plain tool style after
  // "Error: ".
  EXPECT_EQ(r.err, "Error: " + expected.report(error_chain::ReportStyle::kToolPlain) + "\n");
  EXPECT_NE(r.err.find("While parsing field"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(" (at "), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

TEST_F(OstrevaneDatTool, ShowRefusesAnIdOfNoKindAndPointsToGet) {
  // An id of no known kind is refused. The message lists each kind with its id pattern and points
  // to --as and to get.
  const ProcessResult r = run({"show", records_, "0000ABCE"});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_TRUE(r.err.starts_with("Error: show 0x0000ABCE from " + records_ + "\n")) << r.err;
  for (const char* part :
       {"region (0x13000000)", "scene (0x12xxxxxx)", "setup (0x02xxxxxx)", "gfx (0x01xxxxxx)",
        "landblock (0xXXYYFFFF)", "landblock-info (0xXXYYFFFE)", "--as KIND", "with get"}) {
    EXPECT_NE(r.err.find(part), std::string::npos) << part << "\n" << r.err;
  }
  EXPECT_EQ(r.out, "");
}

TEST_F(OstrevaneDatTool, ShowAsDecodesAnyIdAndTheLandblockFormComesFirst) {
  const test::SampleRecord scene = test::sample_scene();
  // With --as scene, the scene stored under an id of no kind decodes like the sample scene.
  EXPECT_TRUE(test::holds_expected(show({"0000ABCE", "--as", "scene"}), scene));
  // 0x0100FFFF has the top byte of a graphics object and the low bits of a landblock.
  EXPECT_TRUE(test::holds_expected(show({"0100FFFF"}), test::sample_cell_landblock()));
}

// A record read with --as as a kind it is not fails, rather than print what its bytes happen to
// make of the other kind's fields.
TEST_F(OstrevaneDatTool, ShowAsRefusesARecordOfAnotherKind) {
  // A region read as a landblock, a landblock as landblock-info, and a region as a scene must each
  // exit 1 with a decode context naming the id and the kind, and print no JSON.
  const struct {
    std::string id;
    std::string as;
  } cases[] = {
      {"0x13000000", "landblock"},
      {"0x0100FFFF", "landblock-info"},
      {"0x13000000", "scene"},
  };
  for (const auto& c : cases) {
    const ProcessResult r = run({"show", records_, c.id, "--as", c.as});
    EXPECT_EQ(r.exit_status, 1) << c.id << " as " << c.as << "\n" << r.out;
    EXPECT_TRUE(
        r.err.starts_with("Error: decode " + c.id + " from " + records_ + " as " + c.as + "\n"))
        << r.err;
    EXPECT_EQ(r.out, "") << c.id << " as " << c.as;
  }
  // For the region read as a landblock, the cause says bytes were left over after the record.
  const ProcessResult left_over = run({"show", records_, "0x13000000", "--as", "landblock"});
  EXPECT_NE(left_over.err.find(" bytes left over after the record at 0x"), std::string::npos)
      << left_over.err;
}

TEST_F(OstrevaneDatTool, InfoWarnsOfAnUnknownMagic) {
  // A one-file archive with 256-byte blocks, written once as is and once with a changed magic.
  std::vector<std::uint8_t> bytes = write::write_archive({{.id = 1, .bytes = {1}}}, 256).bytes;
  const std::string known = dir_.write("known.dat", bytes).string();
  // Only this one byte changes, so the rest still reads: info still exits 0 and lists its entries,
  // adding a warning on standard error.
  bytes[320] = 0x78;  // the header's magic, little-endian: 0x56545378
  const std::string other = dir_.write("other.dat", bytes).string();
  const struct {
    std::string path;
    std::string warning;
  } cases[] = {
      {known, ""},
      {other, "warning: " + other +
                  ": header magic 0x56545378 is not one of a known archive (0x5654534F of the "
                  "project's archive writer); the file may not be an archive\n"},
  };
  for (const auto& c : cases) {
    const ProcessResult r = run({"info", c.path});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    // A known magic gives no warning at all, so standard error stays empty.
    EXPECT_EQ(r.err, c.warning);
    EXPECT_NE(r.out.find("entries:"), std::string::npos);
  }
}

TEST_F(OstrevaneDatTool, TheLastOfARepeatedOptionWins) {
  const ProcessResult r =
      run({"show", records_, "0x0000ABCE", "--as", "landblock", "--as", "scene", "--compact"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_TRUE(
      test::holds_expected(nlohmann::json::parse(r.out, nullptr, false), test::sample_scene()));
}

}  // namespace
}  // namespace ostrevane
