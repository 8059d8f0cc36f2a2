/*
 * Checks three fixed-size records found inside a setup model: CylSphere, LightInfo and
 * LocationType. Each must round-trip through write::encode at exactly kSize bytes. On a cut,
 * unpack must return the cursor to where the record began. It must also add context frames ordered
 * innermost first, so the last frame names the record being parsed. expect_every_prefix_fails runs
 * these checks for every strict prefix of each record.
 */
#include "formats/setup_parts.h"

#include <gtest/gtest.h>

#include "test_support.h"
#include "write/setup_model_encoder.h"

namespace ostrevane::formats {
namespace {

using test::kShortRead;
using test::parse_fails;

CylSphere sample_cyl() { return {{1.5f, -2.0f, 3.25f}, 0.75f, 4.0f}; }

LightInfo sample_light() {
  return {{{1, 2, 3}, {0.5f, 0.5f, -0.5f, 0.5f}}, 0xFF80FF40, 1.25f, 7.5f, 0.3f};
}

LocationType sample_location() { return {7, {{-4, 5, 6}, {0, 1, 0, 0}}}; }

// Encodes one record into a fresh writer and returns just its bytes.
template <class Record>
std::vector<std::uint8_t> encoded(const Record& record) {
  write::ByteWriter out;
  write::encode(out, record);
  return out.take();
}

TEST(CylSphere, RoundTripsThroughItsEncoder) {
  const auto bytes = encoded(sample_cyl());
  ASSERT_EQ(bytes.size(), CylSphere::kSize);
  const auto parsed = test::parse_all(bytes, CylSphere::unpack);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(*parsed, sample_cyl());
}

TEST(CylSphere, CutInHeightNamesHeightAndRewinds) {
  // Four bytes of something else first, so the rewind target is not 0.
  write::ByteWriter out;
  out.u32(0xDEADBEEF);
  write::encode(out, sample_cyl());
  auto bytes = out.take();
  // The origin takes 12 bytes and the radius 4, so 4 + 18 keeps those 16 bytes whole plus two
  // bytes of height.
  bytes.resize(4 + 18);  // origin and radius whole, height cut after two bytes
  ByteCursor cursor(bytes);
  cursor.skip(4);
  const auto parsed = CylSphere::unpack(cursor);
  EXPECT_TRUE(parse_fails(parsed, kShortRead, {"While parsing field 'height' in CylSphere"}));
  // The cursor returns to 4, where the record began, rather than to 0.
  EXPECT_EQ(cursor.position(), 4u);
  const dat::ContextFrame& frame = parsed.error().frames()[0];
  EXPECT_EQ(frame.source, "crates/ostrevane-dat/src/file_type/setup_model");
  // The frame's line must equal the line constant that CylSphere itself publishes for its height
  // field.
  EXPECT_EQ(frame.line, CylSphere::height_line);
}

TEST(LightInfo, RoundTripsThroughItsEncoder) {
  const auto bytes = encoded(sample_light());
  ASSERT_EQ(bytes.size(), LightInfo::kSize);
  const auto parsed = test::parse_all(bytes, LightInfo::unpack);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(*parsed, sample_light());
}

TEST(LightInfo, FailureInsideItsFrameCarriesEveryLevel) {
  auto bytes = encoded(sample_light());
  // viewer_space_location is a Frame: 12 bytes of origin, then the quaternion's w, x and y at
  // offsets 12 to 23. Cutting at 27 leaves only three of z's four bytes.
  bytes.resize(27);  // the frame's quaternion z is cut
  ByteCursor cursor(bytes);
  const auto parsed = LightInfo::unpack(cursor);
  EXPECT_TRUE(parse_fails(
      parsed, kShortRead,
      {"While parsing field 'z' in Quaternion", "While parsing field 'orientation' in Frame",
       "While parsing field 'viewer_space_location' in LightInfo"}));
  // The second frame comes from the Frame level, so its source is the one for the shared graphics
  // records rather than the setup records.
  EXPECT_EQ(parsed.error().frames()[1].source, "crates/ostrevane-dat/src/graphics");
  EXPECT_EQ(cursor.position(), 0u);
}

TEST(LocationType, RoundTripsThroughItsEncoder) {
  const auto bytes = encoded(sample_location());
  ASSERT_EQ(bytes.size(), LocationType::kSize);
  const auto parsed = test::parse_all(bytes, LocationType::unpack);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(*parsed, sample_location());
}

// Every strict prefix fails with a short read whose outermost frame names the record, and leaves
// the cursor at the record's start.
template <class Record>
void expect_every_prefix_fails(const std::vector<std::uint8_t>& bytes, std::string_view record) {
  // Lengths run from 0 to size − 1, so the full encoding is never used.
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    ByteCursor cursor(std::span<const std::uint8_t>(bytes).first(length));
    const auto result = Record::unpack(cursor);
    ASSERT_FALSE(result.has_value()) << length;
    EXPECT_EQ(result.error().root_text(), kShortRead);
    ASSERT_FALSE(result.error().frames().empty());
    EXPECT_TRUE(result.error().frames().back().message.ends_with(record)) << length;
    EXPECT_EQ(cursor.position(), 0u) << length;
  }
}

TEST(SetupParts, EveryTruncationFailsNamingTheRecordAndRewinds) {
  expect_every_prefix_fails<CylSphere>(encoded(sample_cyl()), "in CylSphere");
  expect_every_prefix_fails<LightInfo>(encoded(sample_light()), "in LightInfo");
  expect_every_prefix_fails<LocationType>(encoded(sample_location()), "in LocationType");
}

}  // namespace
}  // namespace ostrevane::formats
