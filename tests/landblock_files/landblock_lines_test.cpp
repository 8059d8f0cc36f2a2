#include "landblock_files/landblock_lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "landblock_files/placement_line.h"

namespace ostrevane::landblock_files {
namespace {

// A landblock's lines are one buffer of exactly their bytes: both runs of the determinism tool
// hold every landblock's lines until they are written, so a landblock that places thousands of
// objects must not carry a line's worth of slack per placement, nor an allocation per line.
TEST(LandblockLines, OneBufferOfExactlyTheLines) {
  std::vector<scenery::Placement> placements;
  for (std::uint32_t i = 0; i < 20000; ++i) {
    scenery::Placement p;
    p.obj_id = 0x01000000 + i;
    p.x = static_cast<float>(i % 193);
    p.y = std::numeric_limits<float>::quiet_NaN();  // the shortest float text
    p.source_obj_idx = i;
    placements.push_back(p);
  }
  const LandblockLines lines = landblock_lines(0xA9B4, placements);
  EXPECT_EQ(lines.id, 0xA9B4);
  EXPECT_EQ(lines.count, placements.size());
  EXPECT_EQ(lines.text.capacity(), lines.text.size());
  std::string expected;
  for (const scenery::Placement& p : placements) expected += placement_line(p) + "\n";
  EXPECT_EQ(lines.text, expected);
  EXPECT_EQ(landblock_lines(0xA9B4, {}).text, "");
}

TEST(LandblockLines, SplitsFilesIntoLines) {
  EXPECT_EQ(split_lines(""), std::vector<std::string_view>{});
  EXPECT_EQ(split_lines("a\n"), std::vector<std::string_view>{"a"});
  EXPECT_EQ(split_lines("a\nbc\n"), (std::vector<std::string_view>{"a", "bc"}));
  EXPECT_EQ(split_lines("a\n\nb"), (std::vector<std::string_view>{"a", "", "b"}));
}

}  // namespace
}  // namespace ostrevane::landblock_files
