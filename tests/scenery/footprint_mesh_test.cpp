#include "scenery/footprint_mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <sstream>
#include <vector>

#include "scenery/footprint.h"

namespace ostrevane::scenery {
namespace {

using Point = FootprintMesh::Point;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kMax = std::numeric_limits<float>::max();
constexpr float kLeastNormal = std::numeric_limits<float>::min();
constexpr float kLeastSubnormal = std::numeric_limits<float>::denorm_min();

// Bounds equal as numbers (so −0 = +0) or both NaN.
bool same_bound(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }
bool same_bounds(const Footprint& a, const Footprint& b) {
  return same_bound(a.min_x, b.min_x) && same_bound(a.min_y, b.min_y) &&
         same_bound(a.max_x, b.max_x) && same_bound(a.max_y, b.max_y);
}

std::string show(const Footprint& f) {
  std::ostringstream out;
  out << std::hexfloat << "{" << f.min_x << ", " << f.min_y << ", " << f.max_x << ", " << f.max_y
      << "}";
  return out.str();
}

// The footprint of a list of the mesh by the reference loop.
Footprint footprint_of(std::span<const Point> points, float c, float s, float k, float x, float y) {
  std::vector<geometry::Vector3> vertices;
  for (const Point& p : points) vertices.push_back({p.x, p.y, 0});
  return turned_footprint_reference(vertices, c, s, k, x, y);
}

bool lists(std::span<const Point> points, Point wanted) {
  return std::any_of(points.begin(), points.end(),
                     [&](const Point& p) { return p.x == wanted.x && p.y == wanted.y; });
}

// Floats of every kind: ordinary, subnormal, huge, infinite, NaN, both zeros, and values drawn
// over the whole exponent range.
class Values {
 public:
  explicit Values(std::uint32_t seed) : random_(seed) {}

  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
  // An index below `count` (at least 1), drawn as pick(0, count - 1) draws it.
  std::size_t pick_index(std::size_t count) {
    return static_cast<std::size_t>(pick(0, static_cast<int>(count) - 1));
  }
  float uniform(float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(random_);
  }
  bool chance(double p) { return std::bernoulli_distribution(p)(random_); }

  float special() {
    static constexpr float kSpecial[] = {
        0.0f,  -0.0f,  kInf,   -kInf,           kNaN, kMax,  -kMax,         kLeastNormal,
        1e30f, -1e30f, 1e-30f, kLeastSubnormal, 1.0f, -1.0f, -kLeastNormal, -kLeastSubnormal};
    return kSpecial[pick_index(std::size(kSpecial))];
  }
  // any finite float: random sign, exponent and mantissa
  float any_finite() {
    const std::uint32_t bits = std::uniform_int_distribution<std::uint32_t>()(random_);
    const float v = std::bit_cast<float>(bits);
    return std::isfinite(v) ? v : std::bit_cast<float>(bits & 0xBF7FFFFFu);
  }
  float subnormal() {
    const std::uint32_t mantissa =
        std::uniform_int_distribution<std::uint32_t>(1, 0x7FFFFF)(random_);
    return std::bit_cast<float>(mantissa | (chance(0.5) ? 0x80000000u : 0u));
  }
  // ±2^e · (1 + u), e from the least subnormal to the largest finite exponent
  float any_magnitude() {
    const float v = std::ldexp(uniform(1.0f, 2.0f), pick(-149, 127));
    return chance(0.5) ? -v : v;
  }

 private:
  std::mt19937 random_;
};

// Meshes of 0 to over a thousand vertices in several layouts: grids of small integers (ties and
// repeats), ordinary extents at any size, subnormal ones, any floats, finite vertices among
// infinite ones, circles (every vertex on the outline); some with special coordinates sprinkled
// in, some with repeated vertices.
std::vector<geometry::Vector3> random_mesh(Values& values) {
  const int size_kind = values.pick(0, 9);
  const int n = size_kind < 3   ? values.pick(0, 9)
                : size_kind < 9 ? values.pick(10, 80)
                                : values.pick(300, 1200);
  const int layout = values.pick(0, 5);
  const float extent = std::ldexp(1.0f, values.pick(-140, 120));
  const double special_rate = std::array{0.0, 0.02, 0.2}[values.pick_index(3)];
  std::vector<geometry::Vector3> mesh;
  for (int i = 0; i < n; ++i) {
    if (!mesh.empty() && values.chance(0.05)) {
      mesh.push_back(mesh[values.pick_index(mesh.size())]);
      continue;
    }
    geometry::Vector3 v{0, 0, values.uniform(-1, 1)};
    switch (layout) {
      case 0:
        v.x = static_cast<float>(values.pick(-4, 4));
        v.y = static_cast<float>(values.pick(-4, 4));
        break;
      case 1:
        v.x = values.uniform(-1, 1) * extent;
        v.y = values.uniform(-1, 1) * extent;
        break;
      case 2:
        v.x = values.subnormal();
        v.y = values.subnormal();
        break;
      case 3:
        v.x = values.any_finite();
        v.y = values.any_finite();
        break;
      case 4:  // a finite core among vertices out at infinity
        v.x = values.uniform(-1, 1);
        v.y = values.uniform(-1, 1);
        if (i % 2 == 1) {
          const float out = values.chance(0.5) ? kInf : -kInf;
          const int which = values.pick(0, 2);
          if (which != 1) v.x = out;
          if (which != 0) v.y = values.chance(0.5) ? out : -out;
        }
        break;
      default: {
        const double angle = 2 * std::numbers::pi * i / n;
        v.x = static_cast<float>(std::cos(angle)) * extent;
        v.y = static_cast<float>(std::sin(angle)) * extent;
      }
    }
    if (values.chance(special_rate)) v.x = values.special();
    if (values.chance(special_rate)) v.y = values.special();
    mesh.push_back(v);
  }
  return mesh;
}

struct Turn {
  float c, s, scale, x, y;
};

Turn random_turn(Values& values) {
  Turn t{};
  switch (values.pick(0, 9)) {
    case 0:
    case 1:
    case 2:
    case 3: ::sincosf(values.uniform(-10, 10), &t.s, &t.c); break;
    case 4:  // no heading
      t.c = 1;
      t.s = 0;
      break;
    case 5:
      t.c = std::array{0.0f, -0.0f, 1.0f, -1.0f}[values.pick_index(4)];
      t.s = std::array{0.0f, -0.0f, 1.0f, -1.0f}[values.pick_index(4)];
      break;
    case 6:
      t.c = values.special();
      t.s = values.special();
      break;
    case 7:
      t.c = values.any_finite();
      t.s = values.any_finite();
      break;
    default: t.c = values.any_magnitude(); t.s = values.any_magnitude();
  }
  switch (values.pick(0, 4)) {
    case 0: t.scale = 1; break;
    case 1: t.scale = values.uniform(0.5f, 2.0f); break;
    case 2: t.scale = values.any_magnitude(); break;
    case 3: t.scale = values.special(); break;
    default: t.scale = values.any_finite();
  }
  for (float* position : {&t.x, &t.y}) {
    switch (values.pick(0, 6)) {
      case 0:
      case 1: *position = values.uniform(0, 192); break;
      case 2: *position = values.chance(0.5) ? 0.0f : -0.0f; break;
      case 3: *position = values.special(); break;
      case 4: *position = values.subnormal(); break;
      case 5: *position = std::ldexp(1.0f, values.pick(-149, 127)); break;
      default: *position = values.any_magnitude();
    }
  }
  return t;
}

// The footprint from the mesh's lists against the vertex-by-vertex loop over every vertex, for
// meshes and turns of every kind.
TEST(TurnedFootprint, MatchesTheVertexByVertexScan) {
  Values values(20240611);
  for (int m = 0; m < 3000; ++m) {
    const std::vector<geometry::Vector3> vertices = random_mesh(values);
    const FootprintMesh mesh(vertices);
    for (int t = 0; t < 60; ++t) {
      const Turn turn = random_turn(values);
      const Footprint expected =
          turned_footprint_reference(vertices, turn.c, turn.s, turn.scale, turn.x, turn.y);
      const Footprint got = turned_footprint(mesh, turn.c, turn.s, turn.scale, turn.x, turn.y);
      ASSERT_TRUE(same_bounds(got, expected))
          << "mesh " << m << " turn " << t << std::hexfloat << ": c " << turn.c << " s " << turn.s
          << " scale " << turn.scale << " at " << turn.x << ", " << turn.y << " over "
          << vertices.size() << " vertices: " << show(got) << " instead of " << show(expected);
    }
  }
}

TEST(FootprintMesh, KeepsEveryVertexAsGiven) {
  const std::vector<geometry::Vector3> vertices = {
      {1, 2, 3}, {kNaN, 0, 1}, {1, 2, 3}, {-0.0f, kInf, -5}, {4, kNaN, 0}};
  const FootprintMesh mesh(vertices);
  ASSERT_EQ(mesh.vertices().size(), vertices.size());
  EXPECT_EQ(std::memcmp(mesh.vertices().data(), vertices.data(), sizeof(geometry::Vector3) * 5), 0);
  EXPECT_FALSE(mesh.empty());
  // the lists leave out NaN vertices and repeats
  for (const auto list : {mesh.turn_extremes(), mesh.axis_extremes(), mesh.sign_classes(),
                          mesh.finite_vertex(), mesh.least_magnitude()}) {
    for (const Point& p : list) EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.y));
  }
  EXPECT_EQ(mesh.turn_extremes().size(), 2u);
  EXPECT_EQ(mesh.magnitude(), kInf);
}

TEST(FootprintMesh, OnlyNaNVerticesLeaveEveryListEmpty) {
  const FootprintMesh mesh({{kNaN, 1, 0}, {2, kNaN, 0}});
  EXPECT_FALSE(mesh.empty());
  EXPECT_TRUE(mesh.turn_extremes().empty());
  EXPECT_TRUE(mesh.axis_extremes().empty());
  EXPECT_TRUE(mesh.sign_classes().empty());
  EXPECT_TRUE(mesh.finite_vertex().empty());
  EXPECT_TRUE(mesh.least_magnitude().empty());
  EXPECT_EQ(turned_footprint(mesh, 1, 0, 1, 5, 5), Footprint{});
}

// The square's inside and the middles of its edges are passed by a corner in every direction;
// ties (equal x or equal y) keep only the point furthest out.
TEST(FootprintMesh, FrontiersOfAGrid) {
  std::vector<geometry::Vector3> grid;
  for (int x = -2; x <= 2; ++x) {
    for (int y = -2; y <= 2; ++y) grid.push_back({float(x), float(y), 0});
  }
  const FootprintMesh mesh(grid);
  ASSERT_EQ(mesh.turn_extremes().size(), 4u);
  for (const Point corner : {Point{-2, -2}, Point{-2, 2}, Point{2, -2}, Point{2, 2}}) {
    EXPECT_TRUE(lists(mesh.turn_extremes(), corner)) << corner.x << ", " << corner.y;
  }
  // (±2, 0) and (0, ±2): furthest along one axis and nearest 0 on the other
  ASSERT_EQ(mesh.axis_extremes().size(), 4u);
  for (const Point middle : {Point{-2, 0}, Point{2, 0}, Point{0, -2}, Point{0, 2}}) {
    EXPECT_TRUE(lists(mesh.axis_extremes(), middle)) << middle.x << ", " << middle.y;
  }
  EXPECT_EQ(mesh.sign_classes().size(), 9u);
  ASSERT_EQ(mesh.least_magnitude().size(), 1u);
  EXPECT_EQ(mesh.least_magnitude()[0].x, 0.0f);
  EXPECT_EQ(mesh.least_magnitude()[0].y, 0.0f);
  EXPECT_EQ(mesh.magnitude(), 2.0f);
}

// No heading (s = 0) and a scale that overflows vy·k: 0·inf makes fx NaN for every vertex far
// out in y, whatever its x. The point (1, 0) holds the x extent, but the four corners pass it
// in every direction, so the turn's frontiers alone lose it; the axis frontiers keep it.
TEST(TurnedFootprint, UnturnedOverflowNeedsTheAxisFrontiers) {
  const FootprintMesh mesh(
      {{1, 0, 0}, {2, 1e30f, 0}, {2, -1e30f, 0}, {0, 1e30f, 0}, {0, -1e30f, 0}});
  ASSERT_FALSE(lists(mesh.turn_extremes(), {1, 0}));
  // (1, 0): fx = (1e10 − 0·0) + 5 rounds to 1e10, fy = (0·1e10 + 0) + 7 = 7; the others:
  // fx = (c·sx − 0·±inf) + 5 is NaN, fy = (0·sx + ±inf) + 7 = ±inf
  const Footprint expected{1e10f, -kInf, 1e10f, kInf};
  EXPECT_EQ(turned_footprint(mesh, 1, 0, 1e10f, 5, 7), expected);
  EXPECT_EQ(turned_footprint_reference(mesh.vertices(), 1, 0, 1e10f, 5, 7), expected);
  EXPECT_EQ(footprint_of(mesh.turn_extremes(), 1, 0, 1e10f, 5, 7),
            (Footprint{kInf, -kInf, -kInf, kInf}));
  // a quarter turn (c = 0, s = 1) exchanges the roles of fx and fy
  const Footprint quarter = turned_footprint(mesh, 0, 1, 1e10f, 5, 7);
  EXPECT_EQ(quarter, turned_footprint_reference(mesh.vertices(), 0, 1, 1e10f, 5, 7));
  EXPECT_EQ(quarter.min_y, 1e10f);
  EXPECT_EQ(quarter.max_y, 1e10f);
}

// Scale 0: vx·0 is NaN for an infinite vx and ±0 otherwise, so only the finite vertex counts,
// and it is inside every frontier of the infinite corners.
TEST(TurnedFootprint, ZeroScaleKeepsTheFiniteVertices) {
  const FootprintMesh mesh(
      {{0.5f, 0.5f, 0}, {kInf, kInf, 0}, {-kInf, kInf, 0}, {kInf, -kInf, 0}, {-kInf, -kInf, 0}});
  ASSERT_FALSE(lists(mesh.turn_extremes(), {0.5f, 0.5f}));
  for (const float zero : {0.0f, -0.0f}) {
    EXPECT_EQ(turned_footprint(mesh, 0.6f, 0.8f, zero, 3, 4), (Footprint{3, 4, 3, 4}));
    EXPECT_EQ(turned_footprint_reference(mesh.vertices(), 0.6f, 0.8f, zero, 3, 4),
              (Footprint{3, 4, 3, 4}));
  }
  EXPECT_EQ(footprint_of(mesh.turn_extremes(), 0.6f, 0.8f, 0, 3, 4), Footprint{});
}

// c = s = 0 (no heading gives it, the function allows it): fx = (0·sx − 0·sy) + x is x unless
// vx·k or vy·k overflows. Only the small vertex counts, and no axis frontier holds it.
TEST(TurnedFootprint, NoTurnAtAllNeedsTheLeastVertex) {
  const FootprintMesh mesh(
      {{1e-3f, 1e-3f, 0}, {1e30f, 0, 0}, {-1e30f, 0, 0}, {0, 1e30f, 0}, {0, -1e30f, 0}});
  ASSERT_FALSE(lists(mesh.axis_extremes(), {1e-3f, 1e-3f}));
  EXPECT_EQ(turned_footprint(mesh, 0, 0, 1e10f, 3, 4), (Footprint{3, 4, 3, 4}));
  EXPECT_EQ(turned_footprint_reference(mesh.vertices(), 0, 0, 1e10f, 3, 4),
            (Footprint{3, 4, 3, 4}));
  EXPECT_EQ(footprint_of(mesh.axis_extremes(), 0, 0, 1e10f, 3, 4), Footprint{});
}

// Infinite scale: every coordinate becomes −inf, NaN or +inf by its sign, so one vertex per
// combination of signs is enough.
TEST(TurnedFootprint, InfiniteScaleDependsOnSignsOnly) {
  std::vector<geometry::Vector3> vertices = {{0, 1, 0}, {2, -3, 0}, {-1, 0.5f, 0}};
  for (int i = 1; i <= 50; ++i) vertices.push_back({float(i), -float(i), 0});  // as (2, −3)
  const FootprintMesh mesh(vertices);
  // (0, 1): 0·inf is NaN. (2, −3): fx = 0.6·inf − 0.8·(−inf) = inf, fy = 0.8·inf + 0.6·(−inf)
  // is NaN. (−1, 0.5): fx = −inf − inf = −inf, fy = −inf + inf is NaN.
  const Footprint expected{-kInf, kInf, kInf, -kInf};
  FootprintCost cost;
  EXPECT_EQ(turned_footprint(mesh, 0.6f, 0.8f, kInf, 10, 20, &cost), expected);
  EXPECT_EQ(turned_footprint_reference(vertices, 0.6f, 0.8f, kInf, 10, 20), expected);
  EXPECT_LE(cost.vertices, 9u);
}

// A NaN factor makes every coordinate NaN, infinite vertices included; a NaN position only its
// own axis.
TEST(TurnedFootprint, NaNFactorsAndPositions) {
  const FootprintMesh mesh({{1, 2, 0}, {kInf, -3, 0}, {-4, 5, 0}});
  struct Case {
    float c, s, scale, x, y;
  };
  const Case cases[] = {{kNaN, 0, 1, 0, 0},       {1, kNaN, 1, 0, 0},       {1, 0, kNaN, 0, 0},
                        {0.6f, 0.8f, 1, kNaN, 7}, {0.6f, 0.8f, 1, 7, kNaN}, {1, 0, 2, kNaN, kNaN}};
  for (const Case& c : cases) {
    const Footprint got = turned_footprint(mesh, c.c, c.s, c.scale, c.x, c.y);
    EXPECT_EQ(got, turned_footprint_reference(mesh.vertices(), c.c, c.s, c.scale, c.x, c.y))
        << c.c << " " << c.s << " " << c.scale << " " << c.x << " " << c.y << ": " << show(got);
  }
  EXPECT_EQ(turned_footprint(mesh, 1, 0, kNaN, 0, 0), Footprint{});
  const Footprint no_x = turned_footprint(mesh, 1, 0, 1, kNaN, 7);
  EXPECT_EQ(no_x.min_x, kInf);
  EXPECT_EQ(no_x.max_x, -kInf);
  EXPECT_EQ(no_x.min_y, 9.0f);  // (0·sx + sy) + 7; 0·inf is NaN
  EXPECT_EQ(no_x.max_y, 12.0f);
}

// The collapse to (x, y) holds only when every offset is under half the gap to x's nearer
// neighbour: just below 1 the floats lie twice as close as just above it.
TEST(TurnedFootprint, OffsetsCollapseOnlyWithinHalfTheNarrowerGap) {
  const float below_one = std::nextafter(1.0f, 0.0f);  // 1 − 2^−24
  const float above_one = std::nextafter(1.0f, 2.0f);  // 1 + 2^−23
  struct Case {
    float vx;        // the single vertex (vx, 0), unturned, scale 1, at (1, 100)
    float expected;  // fx = vx + 1
  };
  const Case cases[] = {
      {-0.75f * 0x1p-24f, below_one},  // nearer 1 − 2^−24 than 1
      {-0.5f * 0x1p-24f, 1.0f},        // halfway: ties to the even 1
      {-0.25f * 0x1p-24f, 1.0f},       // collapses
      {0.75f * 0x1p-24f, 1.0f},        // within half the gap above
      {1.5f * 0x1p-24f, above_one},   {kLeastSubnormal, 1.0f},
  };
  for (const Case& c : cases) {
    const FootprintMesh mesh({{c.vx, 0, 0}});
    const Footprint expected{c.expected, 100, c.expected, 100};
    EXPECT_EQ(turned_footprint(mesh, 1, 0, 1, 1, 100), expected) << c.vx;
    EXPECT_EQ(turned_footprint_reference(mesh.vertices(), 1, 0, 1, 1, 100), expected) << c.vx;
  }
}

// An infinite position absorbs every finite offset; at 0 nothing collapses.
TEST(TurnedFootprint, InfiniteAndZeroPositions) {
  const FootprintMesh mesh({{kLeastSubnormal, -kLeastSubnormal, 0}, {-3 * kLeastSubnormal, 0, 0}});
  for (const float x : {kInf, -kInf, 0.0f, -0.0f, kMax, -kLeastSubnormal}) {
    for (const float y : {kInf, 0.0f, 5.0f}) {
      const Footprint got = turned_footprint(mesh, 0.6f, 0.8f, 1, x, y);
      EXPECT_TRUE(
          same_bounds(got, turned_footprint_reference(mesh.vertices(), 0.6f, 0.8f, 1, x, y)))
          << x << ", " << y << ": " << show(got);
    }
  }
  EXPECT_EQ(turned_footprint(mesh, 0.6f, 0.8f, 1, kInf, -kInf),
            (Footprint{kInf, -kInf, kInf, -kInf}));
}

// What the hostile models cost: thousands of subnormal vertices (each operation on them several
// times slower than on normal values), scattered or all on a circle, at the landblock's corner
// where nothing collapses, or anywhere else.
TEST(TurnedFootprint, SubnormalModelsComputeFewVertices) {
  constexpr int kVertices = 2000;
  std::mt19937 random(7);
  std::uniform_int_distribution<int> coordinate(-(1 << 20), 1 << 20);
  std::vector<geometry::Vector3> scattered;
  std::vector<geometry::Vector3> circle;
  for (int i = 0; i < kVertices; ++i) {
    scattered.push_back({static_cast<float>(coordinate(random)) * kLeastSubnormal,
                         static_cast<float>(coordinate(random)) * kLeastSubnormal, 0});
    const double angle = 2 * std::numbers::pi * i / kVertices;
    circle.push_back({static_cast<float>(std::cos(angle) * 1e-40),
                      static_cast<float>(std::sin(angle) * 1e-40), 0});
  }
  const FootprintMesh scattered_mesh(scattered);
  const FootprintMesh circle_mesh(circle);
  float s;
  float c;
  ::sincosf(1.0f, &s, &c);
  struct Case {
    const FootprintMesh* mesh;
    float c, s, x, y;
    std::size_t most;  // vertices computed at most
  };
  const Case cases[] = {
      // scattered: the four frontiers hold a few dozen vertices
      {&scattered_mesh, c, s, 0, 0, 100},
      {&scattered_mesh, 1, 0, 0, 0, 100},  // no heading: the axis frontiers
      {&scattered_mesh, c, s, 0, 50, 100},
      {&scattered_mesh, c, s, 100, 50, 0},  // nothing to compute away from 0
      {&circle_mesh, c, s, 100, 50, 0},
      {&circle_mesh, c, s, 100, 1e-30f, 0},
      // not reduced: every vertex of the circle is on a frontier, and at x = 0 each counts
      {&circle_mesh, c, s, 0, 50, kVertices},
  };
  for (const Case& one : cases) {
    FootprintCost cost;
    const Footprint got = turned_footprint(*one.mesh, one.c, one.s, 1, one.x, one.y, &cost);
    EXPECT_LE(cost.vertices, one.most) << one.x << ", " << one.y;
    const Footprint expected =
        turned_footprint_reference(one.mesh->vertices(), one.c, one.s, 1, one.x, one.y);
    EXPECT_TRUE(same_bounds(got, expected)) << one.x << ", " << one.y;
  }
  // all but the few that rounding ties together
  EXPECT_GE(circle_mesh.turn_extremes().size(), static_cast<std::size_t>(kVertices - 10));
}

}  // namespace
}  // namespace ostrevane::scenery
