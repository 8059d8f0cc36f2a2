/*
 * Checks Polygon::unpack against bytes from write::encode. A polygon is a 10-byte header
 * (num_vertices, stippling, sides_type, pos_surface, neg_surface), then num_vertices 16-bit vertex
 * ids, then up to two lists of num_vertices one-byte UV indices. Whether each list is present
 * depends on the stippling bits and sides_type. The triangle helper fills a UV list only when the
 * Polygon's own has_pos_uv_indices or has_neg_uv_indices says it is stored, so the model and the
 * bytes agree on which lists exist.
 */
#include "formats/polygon.h"

#include <gtest/gtest.h>

#include "test_support.h"
#include "write/gfx_obj_encoder.h"

namespace ostrevane::formats {
namespace {

using test::kShortRead;
using test::parse_fails;

Polygon triangle(std::uint8_t stippling, std::int32_t sides_type) {
  Polygon polygon;
  polygon.num_vertices = 3;
  polygon.stippling = stippling;
  polygon.sides_type = sides_type;
  polygon.pos_surface = 1;
  polygon.neg_surface = -1;
  polygon.vertex_ids = {0, 5, 0xFFFF};
  if (polygon.has_pos_uv_indices()) polygon.pos_uv_indices = {0, 1, 2};
  if (polygon.has_neg_uv_indices()) polygon.neg_uv_indices = {3, 4, 5};
  return polygon;
}

std::vector<std::uint8_t> encoded(const Polygon& polygon) {
  write::ByteWriter out;
  write::encode(out, polygon);
  return out.take();
}

TEST(Polygon, StipplingAndSidesTypeDecideTheUvLists) {
  struct Case {
    const char* name;
    Polygon polygon;
    std::size_t size;
    bool pos_uvs;
    bool neg_uvs;
  };
  // An empty polygon keeps only the 10-byte header, since the id list and both UV lists have
  // num_vertices entries.
  Polygon empty = triangle(0, 2);
  empty.num_vertices = 0;
  empty.vertex_ids.clear();
  empty.pos_uv_indices.clear();
  empty.neg_uv_indices.clear();
  // Sizes are 10 header bytes + 3 ids × 2 = 16, plus 3 bytes per stored UV list. Stippling 0x04
  // drops the pos list, 0x08 drops the neg list, and sides_type 1 drops the neg list. 0xF3 has
  // both of those bits clear, so both lists are kept.
  const Case cases[] = {
      {"both lists", triangle(0x00, 2), 22, true, true},
      {"no pos uvs", triangle(0x04, 2), 19, false, true},
      {"neither by stippling", triangle(0x0C, 2), 16, false, false},
      {"neither: one-sided without pos uvs", triangle(0x04, 1), 16, false, false},
      {"one-sided", triangle(0x00, 1), 19, true, false},
      {"other stippling bits are stored", triangle(0xF3, 2), 22, true, true},
      {"no vertices", empty, 10, false, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const auto bytes = encoded(test.polygon);
    EXPECT_EQ(bytes.size(), test.size);
    const auto parsed = test::parse_all(bytes, Polygon::unpack);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(*parsed, test.polygon);
    EXPECT_EQ(parsed->pos_uv_indices.empty(), !test.pos_uvs);
    EXPECT_EQ(parsed->neg_uv_indices.empty(), !test.neg_uvs);
  }
}

TEST(Polygon, ReadsTheFieldsInFileOrder) {
  // Stippling 0x08 removes the neg list, so the bytes end after two vertex ids and two pos UV
  // indices. Multi-byte fields are little-endian and the surfaces are signed.
  const std::vector<std::uint8_t> bytes = {
      0x02,                    // num_vertices
      0x08,                    // stippling: no neg uvs
      0x02, 0x00, 0x00, 0x00,  // sides_type 2
      0x34, 0x12,              // pos_surface
      0xFE, 0xFF,              // neg_surface -2
      0x01, 0x00, 0x02, 0x01,  // vertex ids 1, 0x0102
      0x07, 0x08,              // pos uv indices
  };
  const auto parsed = test::parse_all(bytes, Polygon::unpack);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->sides_type, 2);
  EXPECT_EQ(parsed->pos_surface, 0x1234);
  EXPECT_EQ(parsed->neg_surface, -2);
  EXPECT_EQ(parsed->vertex_ids, (std::vector<std::uint16_t>{1, 0x0102}));
  EXPECT_EQ(parsed->pos_uv_indices, (std::vector<std::uint8_t>{7, 8}));
  EXPECT_TRUE(parsed->neg_uv_indices.empty());
}

TEST(Polygon, EveryTruncationFailsWithoutAFrame) {
  const auto bytes = encoded(triangle(0, 2));
  // Each prefix shorter than the full 22 bytes must fail with the short-read message; no expected
  // context list is passed.
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    ByteCursor cursor{std::span(bytes).first(length)};
    EXPECT_TRUE(parse_fails(Polygon::unpack(cursor), kShortRead)) << length;
  }
}

}  // namespace
}  // namespace ostrevane::formats
