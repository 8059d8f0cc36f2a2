#include "bake_manifest/placement_digest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "digest/sha256.h"
#include "landblock_files/landblock_lines.h"

namespace ostrevane::bake_manifest {
namespace {

using scenery::Placement;

TEST(PlacementBitsDigest, SeesDriftUnderSixDecimals) {
  const Placement base{0x01000022, 20.428402f, 100.679962f, 251.578308f, 0.593008f, 0,
                       0,          0.805196f,  0.783399f,   0,           5,         1};
  Placement drifted = base;
  drifted.qz = std::nextafter(base.qz, 1.0f);  // one unit in the last place: 6e-8
  const std::vector<Placement> a = {base};
  const std::vector<Placement> b = {drifted};
  // The lines are equal, the bits are not.
  EXPECT_EQ(landblock_files::landblock_lines(0xA9B4, a).text,
            landblock_files::landblock_lines(0xA9B4, b).text);
  EXPECT_NE(placement_bits_digest(a), placement_bits_digest(b));
  EXPECT_EQ(placement_bits_digest(a), placement_bits_digest(std::vector<Placement>{base}));
}

TEST(PlacementBitsDigest, LayoutZeroSignsAndNaNs) {
  // 48 bytes per placement, the fields' bits little-endian in order.
  const Placement p{0x01020304, 1.0f, -0.0f, 2.0f, 1.0f, 0, 0, 0, 1.5f, 7, 8, 9};
  const std::uint8_t expected_bytes[48] = {
      0x04, 0x03, 0x02, 0x01,  // obj_id
      0x00, 0x00, 0x80, 0x3F,  // x = 1
      0x00, 0x00, 0x00, 0x80,  // y = -0
      0x00, 0x00, 0x00, 0x40,  // z = 2
      0x00, 0x00, 0x80, 0x3F,  // qw = 1
      0,    0,    0,    0,     // qx
      0,    0,    0,    0,     // qy
      0,    0,    0,    0,     // qz
      0x00, 0x00, 0xC0, 0x3F,  // scale = 1.5
      7,    0,    0,    0,     // source_cell_x
      8,    0,    0,    0,     // source_cell_y
      9,    0,    0,    0,     // source_obj_idx
  };
  digest::Sha256 hash;
  hash.update(expected_bytes);
  EXPECT_EQ(placement_bits_digest(std::vector<Placement>{p}), hash.finish());

  // −0 and +0 differ in their bits; every NaN is the same value.
  Placement positive_zero = p;
  positive_zero.y = 0.0f;
  EXPECT_NE(placement_bits_digest(std::vector<Placement>{p}),
            placement_bits_digest(std::vector<Placement>{positive_zero}));
  Placement nan_a = p;
  Placement nan_b = p;
  nan_a.x = std::numeric_limits<float>::quiet_NaN();
  nan_b.x = -std::numeric_limits<float>::signaling_NaN();
  EXPECT_EQ(placement_bits_digest(std::vector<Placement>{nan_a}),
            placement_bits_digest(std::vector<Placement>{nan_b}));
  // Order matters, and many placements hash across the digest's internal blocks.
  std::vector<Placement> many(1000, p);
  many[700].source_obj_idx = 10;
  std::vector<Placement> swapped = many;
  std::swap(swapped[700], swapped[701]);
  EXPECT_NE(placement_bits_digest(many), placement_bits_digest(swapped));
  EXPECT_EQ(digest::to_hex(placement_bits_digest({})),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

}  // namespace
}  // namespace ostrevane::bake_manifest
