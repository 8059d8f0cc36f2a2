/*
 * Tests the area helpers: parsing "FIRST:LAST" landblock rectangles, listing every id inside a
 * rectangle in ascending order, and finding the landblocks that have a terrain record in a cell
 * archive.
 */
#include "area/area.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "test_support.h"
#include "write/archive_writer.h"

namespace ostrevane::area {
namespace {

TEST(ParseArea, GoodAndBadForms) {
  struct Case {
    std::string text;
    std::optional<Rectangle> expected;  // none: a usage error
  };
  // Accepted forms are hexadecimal with or without 0x, in either case, with any number of leading
  // zeros. Each corner must be at most 0xFFFF. Empty parts, other separators, spaces, signs and
  // non-hex digits are rejected, as is a first corner past the last on either axis.
  const Case cases[] = {
      {"0xA3AE:0xAFBA", Rectangle{0xA3AE, 0xAFBA}},
      {"A3AE:AFBA", Rectangle{0xA3AE, 0xAFBA}},
      {"0xa3ae:0XAFBA", Rectangle{0xA3AE, 0xAFBA}},
      {"0x0000:0xFFFF", Rectangle{0x0000, 0xFFFF}},  // the whole world
      {"0x0000:0x0000", Rectangle{0x0000, 0x0000}},
      {"0xFFFF:0xFFFF", Rectangle{0xFFFF, 0xFFFF}},
      {"0x12:0x0034", Rectangle{0x0012, 0x0034}},
      {"0x00000012:0x34", Rectangle{0x0012, 0x0034}},  // leading zeros are still in range
      {"", std::nullopt},
      {":", std::nullopt},
      {"0xA3AE", std::nullopt},
      {"0xA3AE:", std::nullopt},
      {":0xAFBA", std::nullopt},
      {"0xA3AE-0xAFBA", std::nullopt},
      {"0xA3AE:0xAFBA:0xB0B0", std::nullopt},
      {"0x:0x12", std::nullopt},
      {"0xG3AE:0xAFBA", std::nullopt},
      {" 0xA3AE:0xAFBA", std::nullopt},
      {"+12:34", std::nullopt},
      {"-1:34", std::nullopt},
      {"0x10000:0x10000", std::nullopt},           // beyond 0xFFFF
      {"0x0:0xFFFFFFFFFFFFFFFFFF", std::nullopt},  // far beyond
      {"0xAFBA:0xA3AE", std::nullopt},             // first corner past the last on both axes
      {"0xA3BA:0xAFAE", std::nullopt},             // y of the first past the last's
      {"0xAFAE:0xA3BA", std::nullopt},             // x of the first past the last's
  };
  for (const Case& c : cases) {
    const auto parsed = parse_area(c.text);
    if (c.expected) {
      ASSERT_TRUE(parsed) << c.text << ": " << parsed.error();
      EXPECT_EQ(parsed->first, c.expected->first) << c.text;
      EXPECT_EQ(parsed->last, c.expected->last) << c.text;
    } else {
      EXPECT_FALSE(parsed) << c.text;
    }
  }
  // The range error quotes the text as written.
  EXPECT_EQ(parse_area("0x10000:0x10000").error(),
            "landblock id '0x10000' is out of range (0x0000 to 0xFFFF)");
  EXPECT_EQ(parse_area("0xAFBA:0xA3AE").error(),
            "the first corner of '0xAFBA:0xA3AE' lies past the last (x and y of FIRST must not "
            "exceed LAST's)");
}

TEST(LandblockIds, RectangleInIdOrderToTheWorldsEdges) {
  // The low byte varies fastest, so the list is ascending id order: AE and AF under A3, then under
  // A4.
  EXPECT_EQ(landblock_ids({0xA3AE, 0xA4AF}),
            (std::vector<std::uint16_t>{0xA3AE, 0xA3AF, 0xA4AE, 0xA4AF}));
  EXPECT_EQ(landblock_ids({0x0000, 0x0000}), std::vector<std::uint16_t>{0x0000});
  EXPECT_EQ(landblock_ids({0xFFFF, 0xFFFF}), std::vector<std::uint16_t>{0xFFFF});
  EXPECT_EQ(landblock_ids({0xFEFE, 0xFFFF}),
            (std::vector<std::uint16_t>{0xFEFE, 0xFEFF, 0xFFFE, 0xFFFF}));
  const std::vector<std::uint16_t> world = landblock_ids({0x0000, 0xFFFF});
  ASSERT_EQ(world.size(), 65536u);
  // The whole world is every id from 0 to 65535, each at its own index.
  for (std::size_t i = 0; i < world.size(); ++i) ASSERT_EQ(world[i], i);
  // With equal low bytes, only the high byte steps: 0x00FF, 0x01FF, 0x02FF.
  EXPECT_EQ(landblock_ids({0x00FF, 0x02FF}), (std::vector<std::uint16_t>{0x00FF, 0x01FF, 0x02FF}));
}

TEST(LandblocksWithTerrain, OnlyTerrainRecordsInIdOrder) {
  std::vector<write::ArchiveFile> files;
  // Only ids whose low half is 0xFFFF count. 0xA9B4FFFE, 0x12000001 and 0x0001FFFE are left out,
  // and the rest give their high halves in ascending order.
  for (const std::uint32_t id :
       {0xFFFFFFFFu, 0x0000FFFFu, 0xA9B4FFFEu, 0xA9B4FFFFu, 0x12000001u, 0x0001FFFEu}) {
    // The contents are never parsed, so three arbitrary bytes are enough.
    files.push_back({id, {1, 2, 3}});
  }
  testing::TempDir dir;
  auto cell = dat::DatDatabase::open(dir.write("cell.dat", write::write_archive(files).bytes));
  ASSERT_TRUE(cell);
  EXPECT_EQ(landblocks_with_terrain(*cell), (std::vector<std::uint16_t>{0x0000, 0xA9B4, 0xFFFF}));
}

}  // namespace
}  // namespace ostrevane::area
