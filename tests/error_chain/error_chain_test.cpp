/*
 * Tests ErrorChain::report, which writes an error and its causes. The outermost message comes
 * first, followed by a "Caused by:" block. A single cause is indented by four. Several causes are
 * numbered from 0, with the index right-aligned in five columns and the further lines of a cause
 * indented by seven. Chains are built from a message or with from() on a dat error, and context()
 * wraps them in outer messages. The last test compares the three ReportStyle forms of the same
 * chain.
 */
#include "error_chain/error_chain.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace ostrevane::error_chain {
namespace {

TEST(ErrorChain, MessageWithoutCauseIsTheWholeReport) {
  EXPECT_EQ(ErrorChain("client_portal.dat not found in any candidate location").report(),
            "client_portal.dat not found in any candidate location");
}

TEST(ErrorChain, OneCauseIsIndentedByFour) {
  const ErrorChain error =
      ErrorChain::from(dat::DatError::not_found(0x13000000)).context("fetch Region 0x13000000");
  EXPECT_EQ(error.report(),
            "fetch Region 0x13000000\n"
            "\n"
            "Caused by:\n"
            "    File ID 13000000 not found in provider");
  // Every line of a multi-line cause takes the indent, so an empty line becomes four spaces.
  const ErrorChain multi_line = ErrorChain("line one\n\nline three").context("outer");
  EXPECT_EQ(multi_line.report(),
            "outer\n\nCaused by:\n"
            "    line one\n"
            "    \n"
            "    line three");
}

TEST(ErrorChain, SeveralCausesAreNumberedAndTheirLinesIndentedBySeven) {
  // A path error gives two causes, its own message and the IoError's, so the numbered form is
  // used.
  const ErrorChain error =
      ErrorChain::from(dat::DatError::path_error("/x.dat", dat::IoError::from_errno(ENOENT)))
          .context("open portal");
  EXPECT_EQ(error.report(),
            "open portal\n\nCaused by:\n"
            "    0: Failed to open file at /x.dat: No such file or directory (os error 2)\n"
            "    1: No such file or directory (os error 2)");

  // The leading and trailing line feeds leave an empty first line after "1:" and a final line of
  // seven spaces.
  ErrorChain nested = ErrorChain("\nfirst\n\nlast\n").context("middle").context("top");
  EXPECT_EQ(nested.report(),
            "top\n\nCaused by:\n"
            "    0: middle\n"
            "    1: \n"
            "       first\n"
            "       \n"
            "       last\n"
            "       ");
}

TEST(ErrorChain, IndexIsRightAlignedInFiveColumns) {
  ErrorChain error("innermost");
  // Twelve messages in all: "level 10" is the headline, so the causes run from level 9 at index 0
  // to innermost at index 10, which fills the five columns as "   10:".
  for (int i = 0; i < 11; ++i) error = std::move(error).context("level " + std::to_string(i));
  const std::string report = error.report();
  EXPECT_NE(report.find("\n    0: level 9\n"), std::string::npos);
  EXPECT_NE(report.find("\n    9: level 0\n"), std::string::npos);
  EXPECT_TRUE(report.ends_with("\n   10: innermost"));
}

// The three forms of one chain: as the determinism tool words it, and the ostrevane tools' forms
// on a terminal and elsewhere, whose ids read 0x + eight digits and whose backtrace is, off a
// terminal, plain causes outermost first, each frame with its source line, then the root.
TEST(ErrorChain, EachStyleWordsTheSameChain) {
  dat::ParseError parse = dat::ParseError::short_read();
  // Frames are added innermost first; the plain report lists them outermost first, so origin comes
  // before x, then the root cause.
  parse.add_frame(dat::field_frame("x", "Vector3", "src/math", 12));
  parse.add_frame(dat::field_frame("origin", "Frame", "src/frame", 40));
  const ErrorChain bin_read = ErrorChain::from(dat::DatError::bin_read(parse)).context("open cell");
  const ErrorChain not_found =
      ErrorChain::from(dat::DatError::not_found(0x0100FFFF)).context("fetch 0x0100FFFF");
  const struct {
    const ErrorChain* error;
    ReportStyle style;
    std::string report;
  } cases[] = {
      {&not_found, ReportStyle::kDeterminismTool,
       "fetch 0x0100FFFF\n\nCaused by:\n    File ID 0100FFFF not found in provider"},
      {&not_found, ReportStyle::kToolTerminal,
       "fetch 0x0100FFFF\n\nCaused by:\n    File ID 0x0100FFFF not found in provider"},
      {&not_found, ReportStyle::kToolPlain,
       "fetch 0x0100FFFF\n\nCaused by:\n    File ID 0x0100FFFF not found in provider"},
      {&bin_read, ReportStyle::kToolPlain,
       "open cell\n\nCaused by:\n"
       "    0: Binary read error\n"
       "    1: While parsing field 'origin' in Frame (at src/frame:40)\n"
       "    2: While parsing field 'x' in Vector3 (at src/math:12)\n"
       "    3: failed to fill whole buffer"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error->report(c.style), c.report) << static_cast<int>(c.style);
  }
  // Boxed, with escape sequences, on a terminal as in the determinism tool's form.
  for (const ReportStyle style : {ReportStyle::kDeterminismTool, ReportStyle::kToolTerminal}) {
    // The default report() is the boxed form with escape sequences, equal to both terminal styles;
    // the plain style has no escape byte at all.
    EXPECT_EQ(bin_read.report(style), bin_read.report()) << static_cast<int>(style);
    EXPECT_NE(bin_read.report(style).find("\x1b[1m"), std::string::npos);
  }
  EXPECT_EQ(bin_read.report(ReportStyle::kToolPlain).find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace ostrevane::error_chain
