/*
 * The geometry readers are tested on their field order, on how a short buffer fails and on exact
 * bit round trips. Each reader must rewind the cursor to where its record began. Each must report
 * frames that name the field, its source and its line, innermost first. Each encoder's bytes must
 * read back to the same value.
 */
#include "formats/geometry.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "formats/frame.h"
#include "geometry/plane.h"
#include "geometry/quaternion.h"
#include "geometry/sphere.h"
#include "geometry/vector3.h"
#include "test_support.h"
#include "write/record_encoder.h"

namespace ostrevane::formats {
namespace {

using dat::ByteCursor;
using test::every_prefix_fails;
using test::parse_fails;

// The root text of a short-read error, shared by every failing case here.
constexpr const char* kShort = "failed to fill whole buffer";

// Packs the floats back to back in the writer's byte order, so a test can lay out raw records.
std::vector<std::uint8_t> f32_bytes(std::initializer_list<float> values) {
  write::ByteWriter out;
  for (float v : values) out.f32(v);
  return out.take();
}

TEST(Quaternion, StoredScalarFirst) {
  // w is stored first, so a reader taking x first would put 1.0 into x.
  const std::vector<std::uint8_t> bytes = {
      0x00, 0x00, 0x80, 0x3F,  // w = 1
      0x00, 0x00, 0x00, 0x00,  // x
      0x00, 0x00, 0x00, 0x00,  // y
      0x00, 0x00, 0x00, 0x00,  // z
  };
  ByteCursor cursor(bytes);
  const auto q = read_quaternion(cursor);
  ASSERT_TRUE(q);
  EXPECT_EQ(*q, (geometry::Quaternion{1.0f, 0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(cursor.position(), 16u);
}

TEST(Vector3, FiveBytesFailOnYAndRewind) {
  // x is read from the first four bytes, but y has only one. The read fails on y and must give
  // back the x bytes it already consumed.
  const std::vector<std::uint8_t> bytes = {0, 0, 0x80, 0x3F, 0};
  ByteCursor cursor(bytes);
  const auto v = read_vector3(cursor);
  EXPECT_TRUE(parse_fails(v, kShort, {"While parsing field 'y' in Vector3"}));
  EXPECT_EQ(v.error().frames()[0].source, kMathSource);
  EXPECT_EQ(v.error().frames()[0].line, Vector3Layout::y_line);
  EXPECT_EQ(cursor.position(), 0u);
}

TEST(Frame, TwentySevenBytesFailInOrientationAndRewind) {
  // The caller's source must appear in the Frame's own error frame, while the Quaternion frame
  // always carries kMathSource.
  for (const auto source : {kGraphicsSource, kLandblockSource}) {
    SCOPED_TRACE(source);
    // Four bytes in front: the cursor must come back to where the Frame starts, not to 0.
    std::vector<std::uint8_t> bytes(4 + 27, 0);
    ByteCursor cursor(bytes);
    cursor.skip(4);
    const auto frame = formats::Frame::unpack(cursor, source);
    ASSERT_TRUE(parse_fails(
        frame, kShort,
        {"While parsing field 'z' in Quaternion", "While parsing field 'orientation' in Frame"}));
    const auto frames = frame.error().frames();
    EXPECT_EQ(frames[0].source, kMathSource);
    EXPECT_EQ(frames[0].line, QuaternionLayout::z_line);
    EXPECT_EQ(frames[1].source, source);
    EXPECT_EQ(frames[1].line, formats::Frame::orientation_line);
    EXPECT_EQ(cursor.position(), 4u);
  }
}

TEST(Plane, ReadsSixteenBytesWithDLast) {
  // Five floats: the plane takes the normal and then d = -2.5, and the fifth, 9.0, must stay
  // unread.
  const auto bytes = f32_bytes({0.0f, 0.0f, 1.0f, -2.5f, 9.0f});
  ByteCursor cursor(bytes);
  const auto plane = read_plane(cursor);
  ASSERT_TRUE(plane);
  EXPECT_EQ(*plane, (geometry::Plane{{0.0f, 0.0f, 1.0f}, -2.5f}));
  EXPECT_EQ(cursor.position(), 16u);
}

TEST(Geometry, NanAndInfinityBitPatternsUnchanged) {
  // Seven words fill a Vector3 and then a Quaternion. Index 1 lands in origin.y, and index 4 in
  // rotation.x, the Quaternion's second stored value after w.
  const std::vector<std::uint32_t> patterns = {
      0x7FC00000,  // quiet NaN
      0x7F800001,  // signalling NaN
      0xFFC12345,  // negative NaN with payload
      0x7F800000,  // infinity
      0x80000000,  // negative zero
      0x00000001,  // smallest subnormal
      0xFF800000,  // negative infinity
  };
  write::ByteWriter in;
  for (std::uint32_t p : patterns) in.u32(p);
  const std::vector<std::uint8_t> bytes = in.take();

  ByteCursor cursor(bytes);
  const auto origin = read_vector3(cursor);
  const auto rotation = read_quaternion(cursor);
  ASSERT_TRUE(origin && rotation);
  // The values are compared as bit patterns, because NaN never equals itself as a float.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(origin->y), patterns[1]);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(rotation->x), patterns[4]);

  write::ByteWriter out;
  write::encode(out, *origin);
  write::encode(out, *rotation);
  // Equal bytes mean no NaN payload, sign or subnormal was altered on the read or on the write.
  EXPECT_EQ(out.bytes(), bytes);
}

// Every record: the encoder's bytes read back to the same value, and every cut-off of them
// fails with a short read and leaves the cursor where the record started.
TEST(Geometry, RoundTripsAndEveryPrefixFails) {
  const geometry::Vector3 v{1.5f, -2.0f, 1e30f};
  const geometry::Quaternion q{0.5f, -0.5f, 0.25f, 0.75f};
  const geometry::Plane plane{{0.0f, 1.0f, 0.0f}, 3.0f};
  const geometry::Sphere sphere{{4.0f, 5.0f, 6.0f}, 7.0f};
  const formats::Frame frame{{10.0f, 20.0f, 30.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
  const formats::Vec2Duv uv{0.125f, 0.875f};

  // size is the record's expected encoded length. rewinds is true because every reader here
  // restores the cursor on failure.
  auto check = [](const auto& value, std::size_t size, auto read) {
    write::ByteWriter out;
    write::encode(out, value);
    ASSERT_EQ(out.size(), size);
    ByteCursor cursor(out.bytes());
    const auto back = read(cursor);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, value);
    EXPECT_EQ(cursor.position(), size);
    EXPECT_TRUE(every_prefix_fails(out.bytes(), read, /*rewinds=*/true));
  };
  check(v, 12, read_vector3);
  check(q, 16, read_quaternion);
  check(plane, 16, read_plane);
  check(sphere, 16, read_sphere);
  // Frame::unpack takes a source argument, so it is wrapped to match the one-argument readers.
  check(frame, 28, [](ByteCursor& c) { return formats::Frame::unpack(c, kGraphicsSource); });
  check(uv, 8, formats::Vec2Duv::unpack);
}

}  // namespace
}  // namespace ostrevane::formats
