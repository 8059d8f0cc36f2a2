/*
 * Checks the text forms of the dat library's errors: how DatError shows each kind, its debug form
 * and its cause list, IoError's messages, and ParseError's reports. A ParseError starts as a root
 * failure and gains context frames through add_frame, innermost first. Once it has a frame, its
 * report changes from the bare root text to a backtrace block of bars, numbered frames and
 * terminal bold sequences, which the tests rebuild byte for byte. DatError::bin_read takes a whole
 * ParseError and puts its report into both its display and its only cause.
 */
#include "dat/error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "dat/field_reader.h"
#include "test_support.h"

namespace ostrevane::dat {
namespace {

// The escape byte that starts each terminal style sequence in a framed report: "[1m" turns bold on
// and "[22m" returns to normal intensity.
const std::string kEsc = "\x1b";
// Repeats one box-drawing code point count times. Each copy takes three UTF-8 bytes, so the
// string's size() is 3 * count while its width is count characters.
std::string heavy_line(int count) {
  std::string line;
  for (int i = 0; i < count; ++i) line += "\u2501";
  return line;
}

const std::string kTopBar =
    " \u257a" + heavy_line(20) + "\u2505 Backtrace \u2505" + heavy_line(20) + "\u2578";
// The bottom bar is as wide as the top bar: 20 rule characters, 13 for the marked title (two marks
// and " Backtrace ") and 20 more make 53.
const std::string kBottomBar = " \u257a" + heavy_line(53) + "\u2578";

// File ids print as eight upper-case hex digits padded with zeros, so 0xFF shows as 000000FF,
// while unsupported_version prints its number in decimal.
TEST(DatError, DisplaysTheTextOfEveryKind) {
  const std::pair<DatError, std::string> cases[] = {
      {DatError::not_found(0x13000000), "File ID 13000000 not found in provider"},
      {DatError::not_found(0x0A0B0C0D), "File ID 0A0B0C0D not found in provider"},
      {DatError::not_found(0x0000ABCD), "File ID 0000ABCD not found in provider"},
      {DatError::io(IoError::unexpected_eof()), "IO error: failed to fill whole buffer"},
      {DatError::duplicate_id(0xFF), "Duplicate File ID 000000FF detected"},
      {DatError::duplicate_namespaced_id("cell", 0xAB),
       "Duplicate namespaced file cell:000000AB detected"},
      {DatError::invalid_magic("x"), "Invalid magic for format: x"},
      {DatError::unsupported_version(300), "Unsupported version: 300"},
      {DatError::invalid_namespace("n"), "Invalid namespace: n"},
      {DatError::corruption("bad"), "Corruption detected: bad"},
      {DatError::decompression_failed(0x1F), "Failed to recover compressed file 0000001F"},
      {DatError::other("o"), "Other error: o"},
  };
  for (const auto& [error, text] : cases) {
    EXPECT_EQ(error.display(), text);
    // Only an Io error carries its source as a cause, so the empty-cause check skips that kind;
    // IoErrorTexts checks an Io error's cause.
    if (error.kind() != DatError::Kind::Io) {
      EXPECT_TRUE(error.causes().empty()) << text;
    }
  }
}

// The debug form prints ids in decimal, so 0x13000000 appears as 318767104. String payloads are
// quoted with their inner quotes escaped, and kinds with several fields list them by name in
// braces.
TEST(DatError, DebugFormNamesTheKindAndPayload) {
  EXPECT_EQ(DatError::not_found(0x13000000).debug(), "NotFound(318767104)");
  EXPECT_EQ(DatError::corruption("a \"b\"").debug(), "Corruption(\"a \\\"b\\\"\")");
  EXPECT_EQ(DatError::duplicate_namespaced_id("cell", 7).debug(),
            "DuplicateNamespacedId { namespace: \"cell\", file_id: 7 }");
  EXPECT_EQ(DatError::path_error("/x", IoError::from_errno(ENOENT)).debug(),
            "PathError { path: \"/x\", source: \"No such file or directory (os error 2)\" }");
}

// The display ends with the operating system's text, and that same text is the one cause, so a
// printer that shows display and causes repeats it.
TEST(DatError, PathErrorNamesTheOperatingSystemErrorTwice) {
  const DatError error = DatError::path_error("/no/such/archive.dat", IoError::from_errno(ENOENT));
  EXPECT_EQ(error.display(),
            "Failed to open file at /no/such/archive.dat: No such file or directory (os error 2)");
  EXPECT_EQ(error.causes(), std::vector<std::string>{"No such file or directory (os error 2)"});
}

// Errno-based texts end in "(os error N)", where N is the errno value. unexpected_eof has fixed
// text and is the case is_unexpected_eof recognises.
TEST(DatError, IoErrorTexts) {
  EXPECT_EQ(IoError::from_errno(EISDIR).text(), "Is a directory (os error 21)");
  EXPECT_EQ(IoError::unexpected_eof().text(), "failed to fill whole buffer");
  EXPECT_TRUE(IoError::unexpected_eof().is_unexpected_eof());
  EXPECT_EQ(IoError::from_message("custom").text(), "custom");
  const DatError io = DatError::io(IoError::from_errno(EIO));
  EXPECT_EQ(io.display(), "IO error: Input/output error (os error 5)");
  EXPECT_EQ(io.causes(), std::vector<std::string>{"Input/output error (os error 5)"});
}

// Without frames, report() is the root's text alone. Assertion and custom failures add their
// stream offset as lower-case hex after "0x" with no padding, so 0xABCDEF shows as 0xabcdef and 0
// as 0x0.
TEST(ParseError, RootTextsWithoutFrames) {
  EXPECT_EQ(ParseError::short_read().report(), "failed to fill whole buffer");
  EXPECT_EQ(ParseError::short_byte_run().report(), "not enough bytes in reader");
  EXPECT_EQ(ParseError::assertion_failed(0x10, "Unsupported PString length size").report(),
            "Unsupported PString length size at 0x10");
  EXPECT_EQ(ParseError::custom_failure(0xABCDEF, "odd").report(), "odd at 0xabcdef");
  EXPECT_EQ(ParseError::custom_failure(0, "zero").report(), "zero at 0x0");
  EXPECT_EQ(ParseError::read_failed(IoError::from_errno(EISDIR)).report(),
            "Is a directory (os error 21)");
}

// Source paths of two record families, as the record formats name them.
constexpr std::string_view kMathSource = "crates/ostrevane-common/src/math";
constexpr std::string_view kGraphicsSource = "crates/ostrevane-dat/src/graphics";
constexpr std::string_view kLandblockSource = "crates/ostrevane-dat/src/landblock";

TEST(ParseError, WithContextReportIsExact) {
  ParseError error = ParseError::short_read();
  // short_read is a ReadFailed root whose text matches IoError::unexpected_eof.
  EXPECT_EQ(error.kind(), ParseError::Kind::ReadFailed);
  error.add_frame(field_frame("x", "Vector3", kMathSource, 12));
  error.add_frame(field_frame("origin", "Frame", kGraphicsSource, 345));
  // Adding a frame turns kind() into WithContext, while root_kind() still gives the original
  // failure.
  EXPECT_EQ(error.kind(), ParseError::Kind::WithContext);
  EXPECT_EQ(error.root_kind(), ParseError::Kind::ReadFailed);

  // Frame 0 opens bold twice: "Error: ..." closes one and its first context line, indented eleven
  // spaces, closes the other. Every frame then gives its message and an "at source:line" line.
  // Blank lines separate the bars from the frames.
  const std::string expected =
      "\n" + kTopBar + "\n\n" + " 0: " + kEsc + "[1m" + kEsc +
      "[1mError: failed to fill whole buffer" + kEsc + "[22m\n" + "           " + kEsc +
      "[1mWhile parsing field 'x' in Vector3" + kEsc + "[22m" + kEsc + "[22m\n" +
      "     at crates/ostrevane-common/src/math:12\n" + " 1: " + kEsc +
      "[1mWhile parsing field 'origin' in Frame" + kEsc + "[22m\n" +
      "     at crates/ostrevane-dat/src/graphics:345\n" + "\n" + kBottomBar + "\n\n";
  EXPECT_EQ(error.report(), expected);
}

TEST(ParseError, FramesRunFromTheInnermostOutward) {
  ParseError error = ParseError::short_read();
  error.add_frame(field_frame("x", "Vector3", kMathSource, 1));
  error.add_frame(field_frame("origin", "Frame", kGraphicsSource, 2));
  error.add_frame(field_frame("frame", "Placement", kLandblockSource, 3));
  // frames() keeps the order of the add_frame calls, so the first call, the innermost field, comes
  // first and the outermost comes last.
  EXPECT_EQ(testing::frame_messages(error),
            (std::vector<std::string>{"While parsing field 'x' in Vector3",
                                      "While parsing field 'origin' in Frame",
                                      "While parsing field 'frame' in Placement"}));
  EXPECT_EQ(error.frames()[2].source, kLandblockSource);
  EXPECT_EQ(error.frames()[2].line, 3u);
}

TEST(DatError, BinReadWrapsTheWholeParseReport) {
  ParseError parse = ParseError::short_read();
  parse.add_frame(field_frame("bit_flags", "DatFileEntry", kLibSource, 7));
  const std::string report = parse.report();
  const DatError error = DatError::bin_read(std::move(parse));
  // The display is the prefix followed by the exact report, so a framed report makes the display
  // begin with a newline and the top bar.
  EXPECT_EQ(error.display(), "Binary read error: " + report);
  EXPECT_TRUE(error.display().starts_with("Binary read error: \n \u257a"));
  EXPECT_EQ(error.causes(), std::vector<std::string>{report});

  // With no frames the report is one line, so the wrapped display stays on a single line.
  const DatError plain = DatError::bin_read(ParseError::short_read());
  EXPECT_EQ(plain.display(), "Binary read error: failed to fill whole buffer");
}

}  // namespace
}  // namespace ostrevane::dat
