/*
 * Tests parse_placement_line against the exact form the bake's placement writer emits. A known
 * line reads back as its member texts, unchanged. Every line bake::placement_line writes for
 * extreme floats parses, and its members equal the formatter's own text. Altered lines fail with
 * the 1-based byte column where they first go wrong and a message naming what was expected. All
 * three tests start from kLine, and the malformed cases each replace one substring of it.
 */
#include "diff/placement_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "bake/placement_line.h"

namespace ostrevane::diff {
namespace {

// The model line: keys in a fixed order with no spaces, obj_id as a quoted 0x and eight upper-case
// hex digits, floats with exactly six decimals, and the source fields as plain unsigned decimals.
const std::string kLine =
    "{\"obj_id\":\"0x01000022\",\"x\":20.428402,\"y\":100.679962,\"z\":251.578308,"
    "\"qw\":0.593008,\"qx\":0.000000,\"qy\":0.000000,\"qz\":0.805196,\"scale\":0.783399,"
    "\"source_cell_x\":0,\"source_cell_y\":5,\"source_obj_idx\":1}";

TEST(PlacementFields, ReadsTheMembersAsWritten) {
  const auto fields = parse_placement_line(kLine);
  // The error's message is streamed only when the parse fails, so a broken parser shows its own
  // reason.
  ASSERT_TRUE(fields) << fields.error().message;
  // Values are the texts as written, in key order, so "0.000000" stays "0.000000" and is not read
  // back as a number.
  const std::array<std::string_view, kPlacementMembers> expected = {
      "0x01000022", "20.428402", "100.679962", "251.578308", "0.593008", "0.000000",
      "0.000000",   "0.805196",  "0.783399",   "0",          "5",        "1"};
  EXPECT_EQ(fields->values, expected);
}

// Every line the writer makes reads back, extremes included, and the members are its texts.
TEST(PlacementFields, ReadsEveryLineTheWriterMakes) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  // Covers both signed zeros, a small negative, the smallest denormal, both finite extremes, NaN,
  // both infinities and 2^24, so every branch of the float formatter goes through the writer and
  // back.
  const float values[] = {0.0f,
                          -0.0f,
                          -1e-7f,
                          0.0078125f,
                          std::numeric_limits<float>::denorm_min(),
                          -std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::quiet_NaN(),
                          kInf,
                          -kInf,
                          16777216.0f};
  for (const float v : values) {
    // Every float member takes the same v, and the id fields take the widest 32-bit value, so the
    // longest line for this v is the one measured.
    scenery::Placement p{0xFFFFFFFF, v, v, v, v, v, v, v, v, 0xFFFFFFFF, 0, 0xFFFFFFFF};
    const std::string line = bake::placement_line(p);
    // The writer must keep its own length bound even for -max with six decimals; the parser
    // rejects anything longer (see the "longer" case below).
    ASSERT_LE(line.size(), bake::kMaxPlacementLineLength);
    const auto fields = parse_placement_line(line);
    ASSERT_TRUE(fields) << line << ": " << fields.error().message;
    std::string value;
    // The expected text comes from the same formatter the writer uses, so NaN and the infinities
    // are checked against whatever that formatter emits.
    bake::append_json_float(value, v);
    EXPECT_EQ(fields->values[0], "0xFFFFFFFF");
    for (std::size_t i = 1; i <= 8; ++i) EXPECT_EQ(fields->values[i], value) << line;
    // source_cell_x holds 0xFFFFFFFF but is written in decimal, while obj_id keeps its hex form.
    EXPECT_EQ(fields->values[9], "4294967295");
    EXPECT_EQ(fields->values[10], "0");
  }
}

// Lines a bake could not have written: each fails at the 1-based byte where the wrong value,
// key or punctuation starts, and says which.
TEST(PlacementFields, OtherLinesAreMalformedWhereTheyGoWrong) {
  // Replaces the first occurrence of from in kLine; each case's from text must occur there, or
  // find returns npos.
  const auto with = [](std::string_view from, std::string_view to) {
    std::string line = kLine;
    line.replace(line.find(from), from.size(), to);
    return line;
  };
  // find gives the 0-based offset of x's first digit, and adding 1 makes it the 1-based column
  // that errors report.
  const std::size_t x_value = kLine.find("20.428402") + 1;
  const struct {
    std::string line;
    std::size_t column;
    const char* message_names;
  } cases[] = {
      {"", 1, "'{'"},
      {" " + kLine, 1, "'{'"},
      {with("\"obj_id\"", "\"id\""), 2, "obj_id"},
      {with("0x01000022", "0x0100002a"), 11, "upper-case"},  // lower-case digit
      {with("0x01000022", "0x0100022"), 11, "obj_id"},       // seven digits
      {with("\"0x01000022\"", "16777250"), 11, "obj_id"},    // a number
      {with("20.428402", "20.42840"), x_value, "\"x\""},     // five decimals
      {with("20.428402", "20.4284020"), x_value, "\"x\""},   // seven decimals
      {with("20.428402", "020.428402"), x_value, "\"x\""},   // leading zero
      {with("20.428402", "+20.428402"), x_value, "\"x\""},
      {with("20.428402", "2.0428402e1"), x_value, "\"x\""},
      {with("20.428402", "nan"), x_value, "\"x\""},
      {with("20.428402", "-NaN"), x_value, "\"x\""},
      {with("20.428402", std::string(40, '9') + ".000000"), x_value, "\"x\""},  // 40 digits
      {with(",\"y\"", ", \"y\""), x_value + 10, "\"y\""},
      {with("\"qw\":0.593008,\"qx\"", "\"qx\":0.000000,\"qw\""), kLine.find("\"qw\"") + 1, "qw"},
      {with("\"source_obj_idx\":1", "\"source_obj_idx\":01"), kLine.size() - 1, "source_obj_idx"},
      {with("\"source_obj_idx\":1", "\"source_obj_idx\":4294967296"), kLine.size() - 1,
       "source_obj_idx"},
      {with("\"source_cell_y\":5", "\"source_cell_y\":-5"), kLine.find("\"source_cell_y\"") + 17,
       "source_cell_y"},
      {kLine.substr(0, kLine.size() - 1), kLine.size(), "'}'"},
      {kLine + " ", kLine.size() + 1, "after"},
      {kLine + "\r", kLine.size() + 1, "after"},
      {std::string(bake::kMaxPlacementLineLength + 1, '{'), bake::kMaxPlacementLineLength + 1,
       "longer"},
  };
  // Worked case: with ", \"y\"", the x value fills columns x_value to x_value+8, its comma is at
  // x_value+9, and the inserted space at x_value+10 is where the parse fails. The message need
  // only contain message_names, not equal it.
  for (const auto& c : cases) {
    const auto fields = parse_placement_line(c.line);
    ASSERT_FALSE(fields) << c.line;
    EXPECT_EQ(fields.error().column, c.column) << c.line << ": " << fields.error().message;
    EXPECT_NE(fields.error().message.find(c.message_names), std::string::npos)
        << c.line << ": " << fields.error().message;
  }
}

}  // namespace
}  // namespace ostrevane::diff
