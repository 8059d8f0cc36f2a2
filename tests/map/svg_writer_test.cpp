/*
 * Checks the two rules the SVG writer keeps: how numbers are printed and how attribute values and
 * text are escaped. The first test feeds values through format_number alone; the second builds a
 * small document with one group and reads the finished text.
 */
#include "map/internal/svg_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ostrevane::map {
namespace {

TEST(SvgWriter, NumbersHaveAtMostThreeDecimalsAndNoNegativeZero) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {-0.0004, "0"},  // rounds to zero: no sign left
      {2.0, "2"},
      {1.5, "1.5"},
      {-12.25, "-12.25"},
      {1234.56789, "1234.568"},
      {0.0005, "0.001"},
      {192.0, "192"},
      {std::numeric_limits<double>::quiet_NaN(), "0"},
      {std::numeric_limits<double>::infinity(), "0"},
  };
  // Streaming the value into the failure message shows which case failed, since several cases
  // expect the same text "0".
  for (const auto& c : cases) EXPECT_EQ(format_number(c.value), c.text) << c.value;
}

TEST(SvgWriter, EscapesAttributesAndTextInOnePlace) {
  // The four numbers come out as the root's width, height and the width and height of a viewBox
  // that starts at 0 0.
  SvgWriter svg(10, 20, 100, 200);
  svg.open("g", {{"class", "a&b"}, {"x", 1.25}});
  svg.text_element("title", {}, "<\"x\" & 'y'>\x01");
  svg.close("g");
  // finish is called on an rvalue, so the writer is given up here and not used again.
  const std::string text = std::move(svg).finish();
  EXPECT_NE(text.find("width=\"10\" height=\"20\" viewBox=\"0 0 100 200\""), std::string::npos);
  EXPECT_NE(text.find("<g class=\"a&amp;b\" x=\"1.25\">\n"), std::string::npos) << text;
  // A control character XML forbids even as a reference becomes U+FFFD.
  EXPECT_NE(text.find("<title>&lt;&quot;x&quot; &amp; &apos;y&apos;&gt;\xEF\xBF\xBD</title>"),
            std::string::npos)
      << text;
  // The group was closed explicitly, and finish closes the root, so the text ends with the group's
  // end tag, then the root's, each on its own line.
  EXPECT_TRUE(text.ends_with("</g>\n</svg>\n"));
}

}  // namespace
}  // namespace ostrevane::map
