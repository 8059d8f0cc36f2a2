#include "scenery/footprint_index.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace ostrevane::scenery {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Footprints of every shape the bake can meet and some it cannot: small and large rectangles
// over and around the landblock, points, edges on cell borders, negative zero, infinite
// extents, the empty footprint, half-empty ones and NaN bounds.
class FootprintSource {
 public:
  explicit FootprintSource(std::uint32_t seed) : random_(seed) {}

  Footprint next() {
    switch (pick(0, 11)) {
      case 0: return {kInf, kInf, -kInf, -kInf};                          // empty
      case 1: return {-kInf, coordinate(), kInf, coordinate() + size()};  // spans x
      case 2: return {coordinate(), -kInf, coordinate() + size(), kInf};  // spans y
      case 3: return {kInf, coordinate(), -kInf, coordinate() + size()};  // void in x
      case 4: return {-kInf, -kInf, kInf, kInf};                          // the whole plane
      case 5: return {-0.0f, -0.0f, 0.0f, 0.0f};
      case 6: {  // on cell borders
        const float x = 4.0f * static_cast<float>(pick(-2, 50));
        const float y = 4.0f * static_cast<float>(pick(-2, 50));
        return {x, y, x + 4.0f * static_cast<float>(pick(0, 2)), y};
      }
      case 7: return {kNaN, coordinate(), coordinate(), coordinate()};   // odd
      case 8: return {coordinate(), coordinate(), -kInf, coordinate()};  // inverted, not void
      default: {
        const float x = coordinate();
        const float y = coordinate();
        return {x, y, x + size(), y + size()};
      }
    }
  }

 private:
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
  float coordinate() { return std::uniform_real_distribution<float>(-40.0f, 240.0f)(random_); }
  float size() {
    return pick(0, 9) == 0 ? std::uniform_real_distribution<float>(0.0f, 400.0f)(random_)
                           : std::uniform_real_distribution<float>(0.0f, 3.0f)(random_);
  }

  std::mt19937 random_;
};

// The index against the plain scan, for sets below and far above the size where the grid is
// built: added in bulk or one by one, with the bake's rule (only what overlaps nothing is added)
// and without it.
TEST(FootprintIndex, AnswersAsThePlainScanDoes) {
  for (const bool only_disjoint : {false, true}) {
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
      SCOPED_TRACE("seed " + std::to_string(seed) + (only_disjoint ? ", bake rule" : ""));
      FootprintSource source(seed);
      // The bake's rule keeps the index's footprints apart, and the index may rely on it.
      FootprintIndex index(only_disjoint ? FootprintIndex::Overlapping::kNever
                                         : FootprintIndex::Overlapping::kMaybe);
      std::vector<Footprint> all;
      for (int step = 0; step < 2000; ++step) {
        const Footprint query = source.next();
        const bool expected = overlaps_any(query, all);
        ASSERT_EQ(index.overlaps_any(query), expected)
            << step << ": " << query.min_x << " " << query.min_y << " " << query.max_x << " "
            << query.max_y;
        if (!only_disjoint || !expected) {
          index.add(query);
          all.push_back(query);
        }
      }
      ASSERT_GT(all.size(), 400u);  // far past the size where the grid takes over
      const FootprintIndex bulk(all);
      for (int step = 0; step < 300; ++step) {
        const Footprint query = source.next();
        ASSERT_EQ(bulk.overlaps_any(query), overlaps_any(query, all)) << step;
      }
    }
  }
}

// Footprints over many cells of the grid, among ordinary ones: the whole landblock, huge and
// infinite strips across it (some stacked in one row of cells), and squares a little larger than
// what the grid files.
class WideFootprintSource {
 public:
  explicit WideFootprintSource(std::uint32_t seed) : ordinary_(seed), random_(seed + 1000) {}

  Footprint next() {
    switch (pick(0, 9)) {
      case 0: return {-real(0, 20), -real(0, 20), 192 + real(0, 20), 192 + real(0, 20)};
      case 1: {  // across x, anywhere
        const float y = real(-40, 240);
        return {-1e30f, y, 1e30f, y + real(0, 0.5f)};
      }
      case 2: {  // across y
        const float x = real(-40, 240);
        return {x, -kInf, x + real(0, 0.5f), 1e30f};
      }
      case 3: {  // across x, inside the row of cells [100, 104)
        const float y = real(100, 103.9f);
        return {pick(0, 1) == 0 ? -kInf : -1e30f, y, kMax(), y};
      }
      case 4: {  // 5 to 7 cells a side
        const float x = real(-40, 240);
        const float y = real(-40, 240);
        return {x, y, x + real(17, 24), y + real(17, 24)};
      }
      default: return ordinary_.next();
    }
  }

 private:
  static float kMax() { return std::numeric_limits<float>::max(); }
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
  float real(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random_); }

  FootprintSource ordinary_;
  std::mt19937 random_;
};

// The same with wide footprints among the others, and every query within its bounds: compared
// with no more footprints than the index holds and reading at most twice as many cells; building
// files each footprint in at most kMaxFiledCells cells.
TEST(FootprintIndex, WideFootprintsAnswerAsThePlainScanWithinItsCost) {
  for (const bool only_disjoint : {false, true}) {
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
      SCOPED_TRACE("seed " + std::to_string(seed) + (only_disjoint ? ", bake rule" : ""));
      WideFootprintSource source(seed);
      // The bake's rule keeps the index's footprints apart, and the index may rely on it.
      FootprintIndex index(only_disjoint ? FootprintIndex::Overlapping::kNever
                                         : FootprintIndex::Overlapping::kMaybe);
      std::vector<Footprint> all;
      for (int step = 0; step < 2000; ++step) {
        const Footprint query = source.next();
        const bool expected = overlaps_any(query, all);
        OverlapCost cost;
        ASSERT_EQ(index.overlaps_any(query, &cost), expected)
            << step << ": " << query.min_x << " " << query.min_y << " " << query.max_x << " "
            << query.max_y;
        ASSERT_LE(cost.footprints, all.size()) << step;
        ASSERT_LE(cost.cells, 2 * all.size()) << step;
        if (!only_disjoint || !expected) {
          index.add(query);
          all.push_back(query);
        }
      }
      ASSERT_GT(all.size(), 300u);
      EXPECT_LE(index.filed(), FootprintIndex::kMaxFiledCells * all.size());
    }
  }
}

// Thousands of buildings over the whole landblock were each filed in all 2,500 cells of the
// grid; now in none, and every query stops at the first.
TEST(FootprintIndex, LandblockCoveringFootprintsAreNotFiled) {
  std::vector<Footprint> buildings;
  for (int i = 0; i < 1024; ++i) {
    const float margin = static_cast<float>(i % 7);
    buildings.push_back({-margin, -margin, 192 + margin, 192 + margin});
  }
  const FootprintIndex index(buildings);
  EXPECT_EQ(index.filed(), 0u);
  struct Case {
    Footprint query;
    bool overlap;
  };
  const Case cases[] = {
      {{10, 10, 11, 11}, true},
      {{-5, 100, 400, 101}, true},
      {{500, 500, 501, 501}, false},
      {{-kInf, 300, kInf, 301}, false},
  };
  for (const Case& c : cases) {
    OverlapCost cost;
    EXPECT_EQ(index.overlaps_any(c.query, &cost), c.overlap) << c.query.min_x;
    EXPECT_EQ(index.overlaps_any(c.query), overlaps_any(c.query, buildings));
    EXPECT_LE(cost.footprints, c.overlap ? 1u : buildings.size()) << c.query.min_x;
    EXPECT_LE(cost.cells, 2 * buildings.size()) << c.query.min_x;
  }
}

// Strips stacked inside one row of cells, as placements that never overlap leave them, queried
// with strips between them. Strips across the whole x range read every cell of the row, each
// listing all of them (50 comparisons per footprint); strips of 3 cells were compared once per
// cell. Now a query compares with each footprint at most once.
TEST(FootprintIndex, StripsInOneRowCostNoMoreThanThePlainScan) {
  struct Strip {
    const char* name;
    float min_x;
    float max_x;
  };
  const Strip shapes[] = {
      {"huge", -1e30f, 1e30f},
      {"infinite", -kInf, kInf},
      {"three cells", 41.0f, 49.0f},
  };
  constexpr int kStrips = 600;
  const auto row_y = [](int i) { return 100.0f + 0.005f * static_cast<float>(i); };
  for (const Strip& shape : shapes) {
    std::vector<Footprint> strips;
    FootprintIndex index;
    for (int i = 0; i < kStrips; i += 2) {
      const Footprint strip{shape.min_x, row_y(i), shape.max_x, row_y(i)};
      ASSERT_FALSE(index.overlaps_any(strip)) << shape.name;
      index.add(strip);
      strips.push_back(strip);
    }
    for (int i = 1; i < kStrips; i += 2) {
      const Footprint query{shape.min_x, row_y(i), shape.max_x, row_y(i)};
      OverlapCost cost;
      EXPECT_FALSE(index.overlaps_any(query, &cost)) << shape.name << " " << i;
      EXPECT_FALSE(overlaps_any(query, strips)) << shape.name << " " << i;
      EXPECT_LE(cost.footprints, strips.size()) << shape.name << " " << i;
      EXPECT_LE(cost.cells, 2 * strips.size()) << shape.name << " " << i;
    }
  }
}

// Placements that never overlap, strips across the whole grid stacked in one row of cells, as a
// scene of thousands of wide objects leaves them: an index that knows they cannot overlap finds
// the one strip a query could meet by a binary search, so each query compares with one.
TEST(FootprintIndex, DisjointStripsAcrossTheGridCostOneComparison) {
  constexpr int kStrips = 8000;
  const auto row_y = [](int i) { return 100.0f + 3.0f * static_cast<float>(i) / kStrips; };
  for (const bool across_x : {true, false}) {
    FootprintIndex index(FootprintIndex::Overlapping::kNever);
    std::vector<Footprint> strips;
    const auto strip = [across_x](float at, float from, float to) {
      return across_x ? Footprint{from, at, to, at} : Footprint{at, from, at, to};
    };
    for (int i = 0; i < kStrips; i += 2) {
      const Footprint s = strip(row_y(i), -1e4f, 1e4f);
      OverlapCost cost;
      ASSERT_FALSE(index.overlaps_any(s, &cost)) << i;
      if (i > 600) {
        ASSERT_LE(cost.footprints, 2u) << i;
      }
      index.add(s);
      strips.push_back(s);
    }
    for (int i = 1; i < kStrips; i += 97) {
      // Between two strips, on one, and across many; across the grid or only over part of it.
      for (const Footprint& query :
           {strip(row_y(i), -1e4f, 1e4f), strip(row_y(i - 1), 50.0f, 60.0f),
            Footprint{across_x ? -5.0f : row_y(i), across_x ? row_y(i) : -5.0f,
                      across_x ? 300.0f : row_y(i + 40), across_x ? row_y(i + 40) : 300.0f},
            strip(row_y(i), 500.0f, 600.0f)}) {
        OverlapCost cost;
        ASSERT_EQ(index.overlaps_any(query, &cost), overlaps_any(query, strips)) << i;
        ASSERT_LE(cost.footprints, strips.size()) << i;
      }
    }
  }
}

// A footprint without points along x overlaps only one spanning the whole x axis: the grid
// cannot find that pair in a cell, whichever of the two is in the index.
TEST(FootprintIndex, VoidAxisMeetsOnlyAWholeAxis) {
  std::vector<Footprint> all;
  for (int i = 0; i < 300; ++i) {  // past the plain scan, far from the rows below
    const float x = static_cast<float>(i % 20) * 8.0f;
    const float y = 100.0f + static_cast<float>(i / 20) * 4.0f;
    all.push_back({x, y, x + 1, y + 1});
  }
  const Footprint void_x{kInf, 10, -kInf, 12};
  const Footprint spans_x{-kInf, 11, kInf, 11.5f};
  struct Case {
    Footprint added;
    Footprint query;
    bool overlap;
  };
  const Case cases[] = {
      {void_x, spans_x, true},
      {spans_x, void_x, true},
      {void_x, {-1e30f, 11, 1e30f, 11.5f}, false},  // wide, not whole
      {void_x, {-kInf, 13, kInf, 14}, false},       // whole, beside it in y
      {void_x, {kInf, 11, -kInf, 11.5f}, false},    // void against void
  };
  for (const Case& c : cases) {
    std::vector<Footprint> with = all;
    with.push_back(c.added);
    const FootprintIndex index(with);
    EXPECT_EQ(index.overlaps_any(c.query), c.overlap) << c.query.min_x << " " << c.query.min_y;
    EXPECT_EQ(overlaps_any(c.query, with), c.overlap) << c.query.min_x << " " << c.query.min_y;
  }
}

TEST(FootprintIndex, EmptyIndexOverlapsNothing) {
  const FootprintIndex index;
  EXPECT_FALSE(index.overlaps_any({-kInf, -kInf, kInf, kInf}));
  EXPECT_EQ(index.size(), 0u);
}

}  // namespace
}  // namespace ostrevane::scenery
