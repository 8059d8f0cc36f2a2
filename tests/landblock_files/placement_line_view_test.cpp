/*
 * Checks parse_placement_line, which reads one placement line into a view. The view keeps each
 * member's text exactly as written, carries the parsed value of the id and unsigned members as a
 * field, and parses float members on demand through LineFloat::value. The tests start from the
 * fixed line kLine and then read back every line placement_line writes for extreme floats. They
 * accept the shortest-decimal float form only in its exact shortest spelling. Last, they require
 * malformed lines to fail at the 1-based byte where the wrong value, key or punctuation begins,
 * with a message that names it. members gives the twelve members in line order, so checks can
 * treat them alike.
 */
#include "landblock_files/placement_line_view.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "landblock_files/placement_line.h"

namespace ostrevane::landblock_files {
namespace {

// Six-decimal floats with the members in the writer's order. Later tests edit copies of this line
// and locate expected error columns from its own offsets.
const std::string kLine =
    "{\"obj_id\":\"0x01000022\",\"x\":20.428402,\"y\":100.679962,\"z\":251.578308,"
    "\"qw\":0.593008,\"qx\":0.000000,\"qy\":0.000000,\"qz\":0.805196,\"scale\":0.783399,"
    "\"source_cell_x\":0,\"source_cell_y\":5,\"source_obj_idx\":1}";

TEST(PlacementLineView, ReadsEachMemberAsWrittenAndAsItsValue) {
  const auto view = parse_placement_line(kLine);
  ASSERT_TRUE(view) << view.error().message;
  EXPECT_EQ(view->obj_id.text, "0x01000022");
  EXPECT_EQ(view->obj_id.value, 0x01000022u);
  EXPECT_EQ(view->x.text, "20.428402");
  // Exact equality with the double literal shows that value() reads the text as a double; a value
  // rounded through float would not equal 20.428402 as a double.
  EXPECT_EQ(view->x.value(), 20.428402);
  EXPECT_EQ(view->y.text, "100.679962");
  EXPECT_EQ(view->z.text, "251.578308");
  EXPECT_EQ(view->qw.text, "0.593008");
  EXPECT_EQ(view->qx.text, "0.000000");
  EXPECT_EQ(view->qy.text, "0.000000");
  EXPECT_EQ(view->qz.text, "0.805196");
  EXPECT_EQ(view->qz.value(), 0.805196);
  EXPECT_EQ(view->scale.text, "0.783399");
  EXPECT_EQ(view->source_cell_x.text, "0");
  // Unsigned members carry their value already parsed as a field, while float members compute
  // theirs through value().
  EXPECT_EQ(view->source_cell_y.value, 5u);
  EXPECT_EQ(view->source_obj_idx.text, "1");
  EXPECT_EQ(view->source_obj_idx.value, 1u);

  // The members in line order, for comparisons that treat them alike.
  const auto all = members(*view);
  const std::array<std::string_view, kPlacementMembers> keys = {"obj_id",
                                                                "x",
                                                                "y",
                                                                "z",
                                                                "qw",
                                                                "qx",
                                                                "qy",
                                                                "qz",
                                                                "scale",
                                                                "source_cell_x",
                                                                "source_cell_y",
                                                                "source_obj_idx"};
  const std::array<std::string_view, kPlacementMembers> texts = {
      "0x01000022", "20.428402", "100.679962", "251.578308", "0.593008", "0.000000",
      "0.000000",   "0.805196",  "0.783399",   "0",          "5",        "1"};
  for (std::size_t i = 0; i < kPlacementMembers; ++i) {
    EXPECT_EQ(all[i].key, keys[i]);
    EXPECT_EQ(all[i].text, texts[i]) << keys[i];
    // Index 0 is the id, indices 1 to 8 are the float members from x to scale, and indices 9 to 11
    // are the three source members.
    EXPECT_EQ(all[i].kind, i == 0   ? MemberKind::kId
                           : i <= 8 ? MemberKind::kFloat
                                    : MemberKind::kUnsigned)
        << keys[i];
  }
}

TEST(PlacementLineView, FloatValuesAndFiniteness) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const struct {
    std::string_view text;
    bool finite;
    double value;
  } cases[] = {
      {"-0.000000", true, -0.0}, {"192.000000", true, 192.0}, {"-20.428402", true, -20.428402},
      {"inf", false, kInf},      {"-inf", false, -kInf},
  };
  for (const auto& c : cases) {
    // A LineFloat can be built from text alone, so finiteness and value are checked here without a
    // whole line.
    const LineFloat member{c.text};
    EXPECT_EQ(member.is_finite(), c.finite) << c.text;
    // The infinity texts read as the double infinities yet count as not finite, like NaN.
    EXPECT_EQ(member.value(), c.value) << c.text;
  }
  const LineFloat nan{"NaN"};
  EXPECT_FALSE(nan.is_finite());
  // NaN never compares equal to itself, so it is checked with isnan and kept out of the table.
  EXPECT_TRUE(std::isnan(nan.value()));
}

// Every line the writer makes reads back, extremes included, and the members are its texts.
TEST(PlacementLineView, ReadsEveryLineTheWriterMakes) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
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
    // One value goes into all eight float positions, and the unsigned members get their extremes.
    // Initializer order follows the line: obj_id, the eight floats, then source_cell_x,
    // source_cell_y and source_obj_idx.
    scenery::Placement p{0xFFFFFFFF, v, v, v, v, v, v, v, v, 0xFFFFFFFF, 0, 0xFFFFFFFF};
    const std::string line = placement_line(p);
    // The largest floats in fixed six-decimal form give the longest float texts, so this checks
    // that nothing the writer makes is longer than what the reader allows.
    ASSERT_LE(line.size(), kMaxPlacementLineLength);
    const auto view = parse_placement_line(line);
    ASSERT_TRUE(view) << line << ": " << view.error().message;
    std::string value;
    append_line_float(value, v);
    const auto all = members(*view);
    EXPECT_EQ(view->obj_id.text, "0xFFFFFFFF");
    EXPECT_EQ(view->obj_id.value, 0xFFFFFFFFu);
    // Positions 1 to 8 are the float members; each must hold exactly the writer's text for v.
    for (std::size_t i = 1; i <= 8; ++i) EXPECT_EQ(all[i].text, value) << line;
    EXPECT_EQ(view->source_cell_x.value, 0xFFFFFFFFu);
    EXPECT_EQ(view->source_cell_y.text, "0");
    // The value read is the float written, to the six decimals the line keeps.
    if (std::isfinite(v)) {
      // Rounding to six decimals moves a value by at most half a millionth, so 5e-7 bounds the
      // difference for finite values.
      EXPECT_NEAR(view->x.value(), static_cast<double>(v), 5e-7) << line;
    } else if (std::isnan(v)) {
      EXPECT_TRUE(std::isnan(view->x.value()));
    } else {
      EXPECT_EQ(view->x.value(), static_cast<double>(v));
    }
  }
}

// A bake with exact floats writes each float as the shortest decimal that reads back to its
// binary32: that form is read too, and only that form.
TEST(PlacementLineView, ReadsTheShortestDecimalOfABinary32) {
  // Replaces the 9 bytes of x's value in kLine, leaving every other member as it was.
  const auto line_with_x = [](std::string_view x) {
    std::string line = kLine;
    line.replace(line.find("20.428402"), 9, x);
    return line;
  };
  const struct {
    std::string_view x;
    bool read;
  } cases[] = {
      {"20.4284", true},  // the shortest of that binary32
      {"0", true},        // both zeros
      {"-0", true},
      {"0.1", true},
      {"1e-45", true},          // the smallest float
      {"3.4028235e+38", true},  // the largest
      {"16777216", true},
      {"20.42840", false},             // a digit more than the shortest
      {"0.10000000149011612", false},  // the binary32's exact value, not its shortest decimal
      {"2.04284e+01", false},          // longer than the plain form
      {"1e-46", false},                // reads as 0
      {"3.5e+38", false},              // beyond the largest
      {"-", false},
      {"1e", false},
  };
  for (const auto& c : cases) {
    const std::string line = line_with_x(c.x);
    const auto view = parse_placement_line(line);
    // The case's read flag decides whether parsing must succeed; the message shows the line and,
    // on failure, the parser's reason.
    ASSERT_EQ(view.has_value(), c.read) << line << (view ? "" : ": " + view.error().message);
    if (view) {
      EXPECT_EQ(view->x.text, c.x);
      // y keeps its six-decimal text in the same line, so the two float forms are read side by
      // side, member by member.
      EXPECT_EQ(view->y.text, "100.679962");
    } else {
      // Every rejected x fails at the first byte of x's value, not where reading it stopped; the
      // +1 turns find's 0-based offset into the 1-based column.
      EXPECT_EQ(view.error().column, kLine.find("20.428402") + 1) << line;
    }
  }
}

// Lines a bake could not have written: each fails at the 1-based byte where the wrong value,
// key or punctuation starts, and says which.
TEST(PlacementLineView, OtherLinesAreMalformedWhereTheyGoWrong) {
  // Replaces only the first occurrence of from, which is enough because each edited text appears
  // once in kLine.
  const auto with = [](std::string_view from, std::string_view to) {
    std::string line = kLine;
    line.replace(line.find(from), from.size(), to);
    return line;
  };
  const std::size_t x_value = kLine.find("20.428402") + 1;
  // message_names is a substring the error message must contain: the expected punctuation, the
  // key, or a word for the problem.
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
      {std::string(kMaxPlacementLineLength + 1, '{'), kMaxPlacementLineLength + 1, "longer"},
  };
  for (const auto& c : cases) {
    const auto view = parse_placement_line(c.line);
    ASSERT_FALSE(view) << c.line;
    // Traced for the "-5" case: the quoted key "source_cell_y" is 15 bytes and its colon one more,
    // so the '-' is 16 bytes past the key's 0-based start, which is column find + 17. Likewise
    // kLine.size() - 1 is the column of source_obj_idx's value, the byte just before the closing
    // brace.
    EXPECT_EQ(view.error().column, c.column) << c.line << ": " << view.error().message;
    EXPECT_NE(view.error().message.find(c.message_names), std::string::npos)
        << c.line << ": " << view.error().message;
  }
}

}  // namespace
}  // namespace ostrevane::landblock_files
