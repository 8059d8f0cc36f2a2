#include "scenery/footprint.h"

// clang-format off: the floating-point settings hold from here on, so they come first.
#include "portable_maths/strict_floating_point.h"
// clang-format on

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ostrevane::scenery {
namespace {

// Four f32 lanes; each lane rounds exactly like the scalar operation.
using Lanes = float __attribute__((vector_size(16)));
using Mask = int __attribute__((vector_size(16)));  // comparison results: 0 or all ones
using MaskHalves = long long __attribute__((vector_size(16)));

static_assert(sizeof(Footprint) == sizeof(Lanes), "a footprint is one set of lanes");

Lanes load(const Footprint& footprint) {
  Lanes lanes;
  std::memcpy(&lanes, &footprint, sizeof lanes);
  return lanes;
}

// The footprint of the given vertices (anything with x and y), four at a time, each lane keeping
// its own bounds. A bound moves only when strictly passed (a NaN moves nothing), so the lanes'
// bounds merge into the same values as one vertex-by-vertex scan; only which zero sign survives
// may differ, and −0 compares equal to +0.
template <class Vertex>
Footprint scan(std::span<const Vertex> mesh, float cos_heading, float sin_heading, float scale,
               float x, float y) {
  constexpr float kInf = Footprint::kInfinity;
  Lanes min_x = {kInf, kInf, kInf, kInf};
  Lanes min_y = min_x;
  Lanes max_x = -min_x;
  Lanes max_y = -min_x;
  const std::size_t n = mesh.size();
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const Vertex* v = mesh.data() + i;
    const Lanes sx = Lanes{v[0].x, v[1].x, v[2].x, v[3].x} * scale;
    const Lanes sy = Lanes{v[0].y, v[1].y, v[2].y, v[3].y} * scale;
    // grouping as in the scalar formula, no fused multiply-add
    const Lanes fx = (cos_heading * sx - sin_heading * sy) + x;
    const Lanes fy = (sin_heading * sx + cos_heading * sy) + y;
    min_x = fx < min_x ? fx : min_x;
    min_y = fy < min_y ? fy : min_y;
    max_x = fx > max_x ? fx : max_x;
    max_y = fy > max_y ? fy : max_y;
  }
  Footprint footprint;
  for (int lane = 0; lane < 4; ++lane) {
    // minima and maxima apart: a lane that saw no vertex holds +inf minima and -inf maxima
    if (min_x[lane] < footprint.min_x) footprint.min_x = min_x[lane];
    if (min_y[lane] < footprint.min_y) footprint.min_y = min_y[lane];
    if (max_x[lane] > footprint.max_x) footprint.max_x = max_x[lane];
    if (max_y[lane] > footprint.max_y) footprint.max_y = max_y[lane];
  }
  for (; i < n; ++i) {
    const float sx = mesh[i].x * scale;
    const float sy = mesh[i].y * scale;
    footprint.include((cos_heading * sx - sin_heading * sy) + x,
                      (sin_heading * sx + cos_heading * sy) + y);
  }
  return footprint;
}

// Whether position + offset rounds to position for every |offset| ≤ bound. For a finite
// position: when |offset| is less than half the gap between |position| and the next float
// toward 0 (the narrower of its two gaps), position is strictly the nearest float to the sum.
// Then 2·bound is exact, or overflows and fails the test. An infinite position stays itself
// plus any finite offset, and a NaN one stays NaN.
bool lands_on(float position, float bound) {
  if (!std::isfinite(position)) return true;
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(std::fabs(position));
  if (bits == 0) return false;  // ±0 + offset is the offset
  const float gap = std::bit_cast<float>(bits) - std::bit_cast<float>(bits - 1);
  return 2.0f * bound < gap;
}

}  // namespace

std::size_t first_overlap(const Footprint& footprint, std::span<const Footprint> others) noexcept {
  // All four separation tests of one pair at once, lanes (min_x, min_y, max_x, max_y) of the
  // other footprint: lanes 0-1 test other.min > footprint.max, lanes 2-3 footprint.min >
  // other.max. The unused half of each test compares against an infinity and is always false.
  constexpr float kInf = Footprint::kInfinity;
  const Lanes own_max = {footprint.max_x, footprint.max_y, kInf, kInf};
  const Lanes own_min = {-kInf, -kInf, footprint.min_x, footprint.min_y};
  const Footprint* const begin = others.data();
  const Footprint* const end = begin + others.size();
  for (const Footprint* other = begin; other != end; ++other) {
    const Lanes lanes = load(*other);
    const Mask separated = (lanes > own_max) | (own_min > lanes);
    const auto halves = reinterpret_cast<MaskHalves>(separated);
    if ((halves[0] | halves[1]) == 0) return static_cast<std::size_t>(other - begin);
  }
  return others.size();
}

// Which vertices to compute, by case. Throughout, rounding is monotone: a·b, a − b and a + b
// never decrease as a grows (for b ≥ 0 in a·b), whatever overflows, as long as the result is
// not NaN. A vertex whose fx is NaN moves no bound, nor does one whose fx is −inf for a maximum
// or +inf for a minimum (the bounds start there). So a list serves when, for each bound, every
// vertex left out is passed in the bound's direction by a listed one whose value is at least as
// far out, or else is NaN or that infinity itself.
Footprint turned_footprint(const FootprintMesh& mesh, float cos_heading, float sin_heading,
                           float scale, float x, float y, FootprintCost* cost) {
  const float c = cos_heading;
  const float s = sin_heading;
  const float k = scale;
  // a NaN factor makes every coordinate NaN
  if (std::isnan(c) || std::isnan(s) || std::isnan(k)) return Footprint{};

  std::span<const FootprintMesh::Point> vertices;
  if (std::isinf(k)) {
    // vx·±inf is −inf, NaN or +inf by the sign of vx alone (infinite vx included): fx and fy
    // depend on nothing else of the vertex
    vertices = mesh.sign_classes();
  } else if (k == 0.0f) {
    // vx·0 is ±0 for every finite vx and NaN for an infinite one: every vertex with finite
    // coordinates gives the same fx and fy (up to zero signs), the others NaN
    vertices = mesh.finite_vertex();
  } else if (std::isinf(c) || std::isinf(s)) {
    // no heading gives these
    if (cost != nullptr) cost->vertices += mesh.vertices().size();
    return scan(mesh.vertices(), c, s, k, x, y);
  } else {
    // c, s and k finite, k ≠ 0. With M the largest |coordinate| and m = M·|k|, every |c·sx| is
    // at most |c|·m and every |s·sy| at most |s|·m (rounded the same way), so no offset
    // c·sx − s·sy or s·sx + c·sy exceeds |c|·m + |s|·m. When that is finite and too small to
    // move x or y, every vertex lands on (x, y). An infinite M makes the bound non-finite.
    const float m = mesh.magnitude() * std::fabs(k);
    const float bound = std::fabs(c) * m + std::fabs(s) * m;
    if (std::isfinite(bound) && lands_on(x, bound) && lands_on(y, bound)) {
      Footprint footprint;
      if (!mesh.turn_extremes().empty()) footprint.include(x, y);
      return footprint;
    }
    if (c != 0.0f && s != 0.0f) {
      // sx, c·sx and s·sy are monotone in vx or vy and never NaN (no factor is 0 or infinite),
      // so fx is monotone in vx (in the direction of c·k) and in vy (of −s·k) wherever it is not
      // NaN, and NaN only from c·sx = s·sy = ±inf or from an infinite sum against x = ∓inf.
      // Take the maximum, and a vertex u passed (c·sx no larger, s·sy no smaller) by a frontier
      // vertex w whose fx is NaN. If c·sx = s·sy = +inf at w, u has s·sy = +inf; if both are
      // −inf, u has c·sx = −inf; if w's sum is −inf against x = +inf, so is u's: in each case
      // u's fx is −inf or NaN. If w's sum is +inf against x = −inf, u's fx is −inf or NaN too.
      // The minimum alike, and fy = (s·sx + c·sy) + y the same way. So the four Pareto
      // frontiers hold the extremes.
      vertices = mesh.turn_extremes();
    } else if (c != 0.0f || s != 0.0f) {
      // s = 0: fx = (c·sx − 0·sy) + x is NaN when vy·k overflows, that is when |vy| is at least
      // some threshold, and otherwise monotone in vx alone (an infinite sum against x = ∓inf
      // as above); fy = (0·sx + c·sy) + y the same with x and y exchanged. c = 0 exchanges the
      // roles of fx and fy. The extremes lie on the frontiers of (±vx, least |vy|) and (±vy, least
      // |vx|).
      vertices = mesh.axis_extremes();
    } else {
      // c = s = 0: fx = (0·sx − 0·sy) + x is NaN when vx·k or vy·k overflows and ±0 + x
      // otherwise (fy alike): the vertex of least magnitude overflows last
      vertices = mesh.least_magnitude();
    }
  }
  if (cost != nullptr) cost->vertices += vertices.size();
  return scan(vertices, c, s, k, x, y);
}

Footprint turned_footprint_reference(std::span<const geometry::Vector3> vertices, float cos_heading,
                                     float sin_heading, float scale, float x, float y) {
  Footprint footprint;
  for (const geometry::Vector3& v : vertices) {
    const float sx = v.x * scale;
    const float sy = v.y * scale;
    footprint.include((cos_heading * sx - sin_heading * sy) + x,
                      (sin_heading * sx + cos_heading * sy) + y);
  }
  return footprint;
}

Footprint building_footprint(const FootprintMesh& mesh, const formats::Frame& frame,
                             const MathsLibrary& maths, BakeObserver* observer,
                             std::uint32_t building) {
  // single precision throughout; the doubling applies to the f32 arc tangent
  const float angle = maths.atan2f(frame.orientation.z, frame.orientation.w);
  const float heading = 2.0f * angle;
  float s;
  float c;
  maths.sincosf(heading, &s, &c);
  // no scale: v·1 is v exactly, and (c·vy + s·vx) is the same sum as (s·vx + c·vy)
  const Footprint footprint = turned_footprint(mesh, c, s, 1.0f, frame.origin.x, frame.origin.y);
  if (observer != nullptr) [[unlikely]] {
    const StepPlace place{.building = building, .vertex_x = {}, .vertex_y = {}, .object = {}};
    const auto f32 = [](std::string_view name, float value) {
      return StepValue::of_float(name, value);
    };
    const StepValue heading_inputs[] = {f32("y", frame.orientation.z),
                                        f32("x", frame.orientation.w)};
    const StepValue heading_results[] = {f32("angle", angle), f32("heading", heading)};
    observer->step({place, step_name::kBuildingHeading, "atan2f", heading_inputs, heading_results});
    const StepValue turn_inputs[] = {f32("x", heading)};
    const StepValue turn_results[] = {f32("sin", s), f32("cos", c)};
    observer->step({place, step_name::kBuildingTurn, "sincosf", turn_inputs, turn_results});
    const StepValue footprint_inputs[] = {f32("cos", c), f32("sin", s), f32("x", frame.origin.x),
                                          f32("y", frame.origin.y)};
    const StepValue footprint_results[] = {
        f32("min_x", footprint.min_x), f32("min_y", footprint.min_y), f32("max_x", footprint.max_x),
        f32("max_y", footprint.max_y)};
    observer->step({place, step_name::kBuildingFootprint, {}, footprint_inputs, footprint_results});
  }
  return footprint;
}

}  // namespace ostrevane::scenery
