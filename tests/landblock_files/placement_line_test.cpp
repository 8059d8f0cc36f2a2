#include "landblock_files/placement_line.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace ostrevane::landblock_files {
namespace {

std::string json_float(float value) {
  std::string out;
  append_line_float(out, value);
  return out;
}

TEST(PlacementLine, FloatsHaveSixDecimalsRoundedFromTheExactValue) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.0078125f, "0.007812"},  // exactly representable: a tie, rounded to even
      {0.0234375f, "0.023438"},  // the other side of a tie rounds up to even
      {-0.0f, "0.000000"},
      {0.0f, "0.000000"},
      {-1e-7f, "-0.000000"},  // not zero, so it keeps its sign
      {1e-7f, "0.000000"},
      {19.0f, "19.000000"},
      {-250.118576f, "-250.118576"},
      {0.1f, "0.100000"},  // 0.100000001490116...
      {16777216.0f, "16777216.000000"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
      {-std::numeric_limits<float>::quiet_NaN(), "NaN"},
      {std::numeric_limits<float>::infinity(), "inf"},
      {-std::numeric_limits<float>::infinity(), "-inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(json_float(c.value), c.text) << c.value;
}

TEST(PlacementLine, ExactFloatsAreTheShortestTextOfTheSameValue) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.1f, "0.1"},
      {0.0078125f, "0.0078125"},
      {-250.118576f, "-250.11858"},
      {19.0f, "19"},
      {0.0f, "0"},
      {-0.0f, "-0"},  // its sign is a bit of the value
      {1e-7f, "1e-07"},
      {16777216.0f, "16777216"},
      {std::numeric_limits<float>::max(), "3.4028235e+38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
      {std::numeric_limits<float>::infinity(), "inf"},
      {-std::numeric_limits<float>::infinity(), "-inf"},
  };
  for (const auto& c : cases) {
    std::string out;
    append_exact_line_float(out, c.value);
    EXPECT_EQ(out, c.text) << c.value;
  }
  // The rest of a line is the six-decimal form's.
  scenery::Placement p{};
  p.obj_id = 0x0100002A;
  p.x = 0.1f;
  p.qw = 1.0f;
  p.scale = -0.0f;
  p.source_obj_idx = 3;
  EXPECT_EQ(placement_line(p, FloatForm::kExact),
            "{\"obj_id\":\"0x0100002A\",\"x\":0.1,\"y\":0,\"z\":0,\"qw\":1,\"qx\":0,\"qy\":0,"
            "\"qz\":0,\"scale\":-0,\"source_cell_x\":0,\"source_cell_y\":0,\"source_obj_idx\":3}");
  EXPECT_EQ(float_form_name(FloatForm::kSix), "six");
  EXPECT_EQ(float_form_name(FloatForm::kExact), "exact");
}

// The digits against the C++ library's own fixed conversion of the value widened to double, for
// random bit patterns of every exponent, the values around ties, and the largest of each
// exponent.
TEST(PlacementLine, FloatsMatchTheLibrarysFixedConversion) {
  const auto library = [](float value) {
    if (value == 0.0f) value = 0.0f;
    char digits[64];
    const auto result = std::to_chars(digits, digits + sizeof digits, static_cast<double>(value),
                                      std::chars_format::fixed, 6);
    return std::string(digits, result.ptr);
  };
  std::mt19937 random(20261212);
  std::vector<float> values;
  for (int i = 0; i < 200000; ++i) values.push_back(std::bit_cast<float>(std::uint32_t(random())));
  for (std::uint32_t exponent = 0; exponent < 255; ++exponent) {
    for (std::uint32_t mantissa : {0u, 1u, 0x400000u, 0x7FFFFFu, 0x12345u}) {
      values.push_back(std::bit_cast<float>(exponent << 23 | mantissa));
    }
  }
  // Exact halves of a millionth: k / 2^7 is a tie at six decimals when k is odd.
  for (int k = -3000; k <= 3000; ++k) values.push_back(static_cast<float>(k) / 128.0f);
  for (const float value : values) {
    for (const float signed_value : {value, -value}) {
      if (std::isnan(signed_value) || std::isinf(signed_value)) continue;
      ASSERT_EQ(json_float(signed_value), library(signed_value)) << std::hexfloat << signed_value;
    }
  }
}

TEST(PlacementLine, WritesTwelveMembersInOrder) {
  scenery::Placement p{};
  p.obj_id = 0x1A;
  p.x = 19.0f;
  p.y = 24.0f;
  p.z = 0.5f;
  p.qw = 1.0f;
  p.qx = 0.0f;
  p.qy = 0.0f;
  p.qz = 0.0f;
  p.scale = 1.0f;
  p.source_cell_x = 1;
  p.source_cell_y = 1;
  p.source_obj_idx = 0;
  EXPECT_EQ(placement_line(p),
            "{\"obj_id\":\"0x0000001A\",\"x\":19.000000,\"y\":24.000000,\"z\":0.500000,"
            "\"qw\":1.000000,\"qx\":0.000000,\"qy\":0.000000,\"qz\":0.000000,"
            "\"scale\":1.000000,\"source_cell_x\":1,\"source_cell_y\":1,\"source_obj_idx\":0}");
}

TEST(PlacementLine, ObjectIdsUseEightUpperCaseDigits) {
  scenery::Placement p{};
  p.obj_id = 0x0200ABCD;
  p.source_obj_idx = 4294967295u;
  const std::string line = placement_line(p);
  EXPECT_TRUE(line.starts_with("{\"obj_id\":\"0x0200ABCD\",\"x\":")) << line;
  EXPECT_NE(line.find("\"source_obj_idx\":4294967295}"), std::string::npos);
}

}  // namespace
}  // namespace ostrevane::landblock_files
