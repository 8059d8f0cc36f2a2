/*
 * Checks JsonWriter, which streams JSON text through a sink callback in an indented or a compact
 * layout. document() collects every piece the sink receives into one string, calling finish()
 * before returning it. Each expected document ends in a newline. The cases cover shortest
 * round-trip number text, non-finite values written as quoted strings, both layouts, escaping with
 * invalid UTF-8 replaced, and large output split into bounded pieces.
 */
#include "inspect/json_writer.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace ostrevane::inspect {
namespace {

// The whole document as one string.
template <class Write>
std::string document(JsonLayout layout, Write&& write) {
  std::string text;
  // The sink can be called many times, so each piece is appended in arrival order.
  JsonWriter out(layout, [&text](std::string_view piece) { text.append(piece); });
  write(out);
  out.finish();
  return text;
}

std::string float_document(float value) {
  return document(JsonLayout::kCompact, [value](JsonWriter& out) { out.float32(value); });
}

std::string double_document(double value) {
  return document(JsonLayout::kCompact, [value](JsonWriter& out) { out.float64(value); });
}

TEST(JsonWriter, FloatsAreTheirShortestTextAndReadBack) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.1f, "0.1"},
      {1.0f / 3.0f, "0.33333334"},
      {-0.0f, "-0"},
      {16777216.0f, "16777216"},
      {1e-45f, "1e-45"},  // the smallest subnormal
      {std::numeric_limits<float>::max(), "3.4028235e+38"},
      {std::numeric_limits<float>::quiet_NaN(), "\"NaN\""},
      {kInf, "\"inf\""},
      {-kInf, "\"-inf\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string text = float_document(c.value);
    EXPECT_EQ(text, std::string(c.text) + "\n");
    EXPECT_TRUE(nlohmann::json::accept(text));
    // Quoted results (NaN and the infinities) are not numbers, so they skip the read-back.
    if (text.front() != '"') {
      float back = 0.0f;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), back);
      EXPECT_EQ(error, std::errc());
      // Parsing must stop exactly at the trailing newline, which shows the whole text was one
      // number.
      EXPECT_EQ(*end, '\n');
      // -0 compares equal to 0, so only the sign bit shows that "-0" kept its sign.
      EXPECT_EQ(std::signbit(back), std::signbit(c.value));
      EXPECT_EQ(back, c.value);
    }
  }
}

TEST(JsonWriter, DoublesAreTheirOwnShortestText) {
  EXPECT_EQ(double_document(0.1), "0.1\n");
  EXPECT_EQ(double_document(-1e300), "-1e+300\n");
  // The double nearest 0.1f is not 0.1: written as a double it keeps all its digits.
  EXPECT_EQ(double_document(static_cast<double>(0.1f)), "0.10000000149011612\n");
  EXPECT_EQ(double_document(std::numeric_limits<double>::quiet_NaN()), "\"NaN\"\n");
  EXPECT_EQ(double_document(-std::numeric_limits<double>::infinity()), "\"-inf\"\n");
}

void nested(JsonWriter& out) {
  out.begin_object();
  out.key("id");
  // File ids are written as quoted strings of eight uppercase hex digits.
  out.file_id(0x0100ABCD);
  out.key("list");
  out.begin_array();
  // Integers of different widths keep their own values, so uint8 255 is written as 255.
  out.integer(std::uint8_t{255});
  out.integer(std::int16_t{-2});
  out.begin_object();
  out.end_object();
  out.end_array();
  out.key("empty");
  out.begin_array();
  out.end_array();
  out.key("none");
  out.null();
  out.key("yes");
  out.boolean(true);
  out.end_object();
}

TEST(JsonWriter, IndentedAndCompactLayouts) {
  EXPECT_EQ(document(JsonLayout::kIndented, nested),
            "{\n"
            "  \"id\": \"0x0100ABCD\",\n"
            "  \"list\": [\n"
            "    255,\n"
            "    -2,\n"
            "    {}\n"
            "  ],\n"
            "  \"empty\": [],\n"
            "  \"none\": null,\n"
            "  \"yes\": true\n"
            "}\n");
  EXPECT_EQ(document(JsonLayout::kCompact, nested),
            "{\"id\":\"0x0100ABCD\",\"list\":[255,-2,{}],\"empty\":[],\"none\":null,\"yes\":true}"
            "\n");
}

TEST(JsonWriter, StringsAreEscapedAndValidUtf8) {
  const std::string text = document(JsonLayout::kCompact, [](JsonWriter& out) {
    out.begin_array();
    out.string("quote \" backslash \\ tab \t nul " + std::string(1, '\0'));
    out.string("caf\xC3\xA9");
    out.string("bad \xFF\xC3 end");  // not UTF-8
    out.end_array();
  });
  EXPECT_EQ(text,
            "[\"quote \\\" backslash \\\\ tab \\t nul \\u0000\",\"caf\xC3\xA9\","
            "\"bad \xEF\xBF\xBD\xEF\xBF\xBD end\"]\n");
  EXPECT_TRUE(nlohmann::json::accept(text));
}

TEST(JsonWriter, LargeDocumentsReachTheSinkInPieces) {
  std::vector<std::string> pieces;
  JsonWriter out(JsonLayout::kIndented,
                 [&pieces](std::string_view piece) { pieces.emplace_back(piece); });
  constexpr int kCount = 100000;
  out.begin_array();
  for (int i = 0; i < kCount; ++i) out.integer(i);
  out.end_array();
  out.finish();
  // One hundred thousand integers must not arrive as a single piece.
  ASSERT_GT(pieces.size(), 2u);
  std::string whole;
  for (const std::string& piece : pieces) {
    // No piece may be more than 64 bytes longer than kChunkSize.
    EXPECT_LE(piece.size(), JsonWriter::kChunkSize + 64);
    whole += piece;
  }
  const auto parsed = nlohmann::json::parse(whole);
  ASSERT_EQ(parsed.size(), static_cast<std::size_t>(kCount));
  EXPECT_EQ(parsed.back(), kCount - 1);
}

}  // namespace
}  // namespace ostrevane::inspect
