// Reading traces: every kind of value back as written, and the lines that are not steps named
// by their number, however they are wrong.
#include "explain/trace_json.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "explain/float_text.h"

namespace ostrevane::explain {
namespace {

// The step packs edge cases that a round trip must keep bit for bit. They include an object of
// 4294967295, -0.0f, a negative NaN with payload bits ORed in, a subnormal double, the largest
// uint64, a bool, and text with a quote, a backslash and two bytes above 0x7F.
TraceStep step_with_every_kind() {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  TraceStep step;
  step.place = {.building = {}, .vertex_x = 8u, .vertex_y = 0u, .object = 4294967295u};
  step.name = "turn";
  step.function = "sincosf";
  step.inputs = {{"x", ValueKind::kFloat, std::bit_cast<std::uint32_t>(-0.0f), {}},
                 {"nan", ValueKind::kFloat, std::bit_cast<std::uint32_t>(-nan) | 5u, {}},
                 {"d", ValueKind::kDouble, std::bit_cast<std::uint64_t>(-1e-310), {}}};
  step.results = {{"u", ValueKind::kUnsigned, std::numeric_limits<std::uint64_t>::max(), {}},
                  {"b", ValueKind::kBool, 1, {}},
                  {"why", ValueKind::kText, 0, "quoted \" and \\ and \xC3\xA9"}};
  return step;
}

TEST(TraceJson, EveryKindOfValueReadsBackBitForBit) {
  const TraceStep step = step_with_every_kind();
  TraceStep building;
  building.place.building = 3;
  building.name = "building heading";
  // A blank line separates the two steps and the text has no trailing line feed. Exactly two steps
  // must come back, so blank lines are skipped.
  const std::string text = trace_json_line(step) + "\n\n" + trace_json_line(building);
  const auto read = parse_trace(text);  // a last line without its line feed counts too
  ASSERT_TRUE(read) << read.error().message;
  ASSERT_EQ(read->size(), 2u);
  EXPECT_EQ((*read)[0], step);
  EXPECT_EQ((*read)[1], building);
}

// hex_float must give the exact binary value, and shortest_decimal the shortest decimal that reads
// back to the same bits. The same 0.1 shows both: its float and double hex forms differ, yet both
// print as "0.1". denorm_min is written with exponent -126 and a fraction of 0x0.000002.
TEST(TraceJson, FloatsAreWrittenExactlyAndShortest) {
  const struct {
    float value;
    const char* hex;
    const char* decimal;
  } cases[] = {{1.5f, "0x1.8p+0", "1.5"},
               {-0.0f, "-0x0p+0", "-0"},
               {0.1f, "0x1.99999ap-4", "0.1"},
               {std::numeric_limits<float>::denorm_min(), "0x0.000002p-126", "1e-45"},
               {std::numeric_limits<float>::infinity(), "inf", "inf"}};
  for (const auto& c : cases) {
    EXPECT_EQ(hex_float(c.value), c.hex);
    EXPECT_EQ(shortest_decimal(c.value), c.decimal);
  }
  EXPECT_EQ(hex_float(0.1), "0x1.999999999999ap-4");
  EXPECT_EQ(shortest_decimal(0.1), "0.1");
}

TEST(TraceJson, MalformedLinesAreNamedByTheirNumber) {
  const std::string good = trace_json_line(step_with_every_kind());
  // This replaces the first occurrence of a fragment in the good line. A missing fragment fails
  // the test and names the fragment.
  const auto with = [&](std::string from, std::string to) {
    std::string line = good;
    const std::size_t at = line.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return line.replace(at, from.size(), to);
  };
  // Each broken line changes one thing. Examples are an object one above 4294967295, float bits
  // that are not exactly eight hex digits (seven digits, a 'g' or a sign), a bool written as 1,
  // too many values or too much nesting, and trailing characters.
  const struct {
    std::string line;
    const char* message;
  } cases[] = {
      {"{\"step\":", "not JSON"},
      {"[1,2]", "not a JSON object"},
      {"{}", "no \"step\""},
      {"{\"step\":\"\"}", "\"step\" is empty"},
      {"{\"step\":7}", "\"step\" is not a string"},
      {"{\"step\":\"" + std::string(kMaxNameLength + 1, 'a') + "\"}", "longer than 64 bytes"},
      {with("\"vertex\":[8,0]", "\"vertex\":[8]"), "\"vertex\" is not a pair"},
      {with("\"vertex\":[8,0]", "\"vertex\":[8,-1]"), "the vertex's y is not an integer"},
      {with("\"object\":4294967295", "\"object\":4294967296"), "\"object\" is not an integer"},
      {with("\"type\":\"f32\"", "\"type\":\"f16\""), "unknown type \"f16\""},
      {with("\"bits\":\"0x80000000\"", "\"bits\":\"0x8000000\""), "8 hexadecimal digits"},
      {with("\"bits\":\"0x80000000\"", "\"bits\":\"0x8000000g\""), "8 hexadecimal digits"},
      {with("\"bits\":\"0x80000000\"", "\"bits\":\"0x+8000000\""), "8 hexadecimal digits"},
      {with("\"value\":true", "\"value\":1"), "value \"b\": \"value\" is not true or false"},
      {with("\"value\":18446744073709551615", "\"value\":-1"), "not an unsigned integer"},
      {with("\"inputs\":[", "\"inputs\":[[[[[[[[[]]]]]]]],"), "nested deeper than 8"},
      {with("\"inputs\":[", "\"inputs\":7,\"x\":["), "\"inputs\" is not an array"},
      {good + std::string(kMaxTraceLineLength, ' '), "longer than 65536 bytes"},
      {good + "x", "not JSON"},
  };
  for (const auto& c : cases) {
    const std::string text = good + "\n\n" + c.line + "\n" + good + "\n";
    const auto read = parse_trace(text);
    ASSERT_FALSE(read) << c.line;
    EXPECT_EQ(read.error().line, 3u) << c.line;
    EXPECT_NE(read.error().message.find(c.message), std::string::npos)
        << c.line << " -> " << read.error().message;
  }

  // too many values in one step
  TraceStep crowded;
  crowded.name = "crowded";
  crowded.results.assign(kMaxStepValues + 1, TraceValue{"v", ValueKind::kBool, 0, {}});
  const auto read = parse_trace(trace_json_line(crowded));
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().line, 1u);
  EXPECT_NE(read.error().message.find("more than 64 values"), std::string::npos);
}

// Distances count steps between bit patterns with -0 and +0 as one point. So ±denorm_min are 2
// apart, and -inf to +inf is 2 × 0x7F800000 = 0xFF000000 for float and 2 × 0x7FF0000000000000 =
// 0xFFE0000000000000 for double. A NaN or an unsigned kind gives no distance.
TEST(TraceJson, UlpDistances) {
  const auto f = [](float value) { return std::uint64_t{std::bit_cast<std::uint32_t>(value)}; };
  const auto d = [](double value) { return std::bit_cast<std::uint64_t>(value); };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    ValueKind kind;
    std::uint64_t a;
    std::uint64_t b;
    std::optional<std::uint64_t> ulps;
  } cases[] = {
      {ValueKind::kFloat, f(1.0f), f(1.0f), 0},
      {ValueKind::kFloat, f(1.0f), f(std::nextafter(1.0f, 2.0f)), 1},
      {ValueKind::kFloat, f(std::nextafter(1.0f, 0.0f)), f(1.0f), 1},
      {ValueKind::kFloat, f(0.0f), f(-0.0f), 0},
      {ValueKind::kFloat, f(-std::numeric_limits<float>::denorm_min()),
       f(std::numeric_limits<float>::denorm_min()), 2},
      {ValueKind::kFloat, f(-std::numeric_limits<float>::infinity()),
       f(std::numeric_limits<float>::infinity()), 0xFF000000u},
      {ValueKind::kFloat, f(nan), f(1.0f), std::nullopt},
      {ValueKind::kDouble, d(1.0), d(std::nextafter(1.0, 2.0)), 1},
      {ValueKind::kDouble, d(-std::numeric_limits<double>::infinity()),
       d(std::numeric_limits<double>::infinity()), 0xFFE0000000000000u},
      {ValueKind::kUnsigned, 1, 2, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ulp_distance(c.kind, c.a, c.b), c.ulps) << std::hex << c.a << " " << c.b;
  }
}

}  // namespace
}  // namespace ostrevane::explain
