// Axis-aligned rectangles in landblock-local coordinates, used to keep scenery off buildings and
// off each other.
#pragma once

#include <cstddef>
#include <limits>
#include <span>

#include "formats/frame.h"
#include "geometry/vector3.h"
#include "scenery/bake_observer.h"
#include "scenery/footprint_mesh.h"
#include "scenery/maths_library.h"

namespace ostrevane::scenery {

struct Footprint {
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  // The empty footprint: grows to the first point it includes, and overlaps no finite footprint.
  float min_x = kInfinity;
  float min_y = kInfinity;
  float max_x = -kInfinity;
  float max_y = -kInfinity;

  // Widens the rectangle to hold (x, y). Bounds move only when strictly passed, so a NaN
  // coordinate changes nothing.
  void include(float x, float y) noexcept {
    if (x < min_x) min_x = x;
    if (y < min_y) min_y = y;
    if (x > max_x) max_x = x;
    if (y > max_y) max_y = y;
  }

  friend bool operator==(const Footprint&, const Footprint&) = default;
};

// Rectangles overlap unless one lies strictly beyond the other on an axis: touching edges overlap.
constexpr bool overlaps(const Footprint& a, const Footprint& b) noexcept {
  return !(b.min_x > a.max_x || a.min_x > b.max_x || b.min_y > a.max_y || a.min_y > b.max_y);
}

// The index of the first of `others` that `footprint` overlaps, by the rule above, or
// others.size() when it overlaps none.
std::size_t first_overlap(const Footprint& footprint, std::span<const Footprint> others) noexcept;

// Whether `footprint` overlaps any of `others`, by the rule above.
inline bool overlaps_any(const Footprint& footprint, std::span<const Footprint> others) noexcept {
  return first_overlap(footprint, others) != others.size();
}

// What computing a footprint looked at: the vertices whose turned coordinates were computed.
struct FootprintCost {
  std::size_t vertices = 0;
};

// Footprint of a model's local vertices scaled, turned and moved, in single precision: for each
// vertex (vx, vy) (z ignored), with sx = vx·scale and sy = vy·scale,
//   fx = (cos_heading·sx − sin_heading·sy) + x,  fy = (sin_heading·sx + cos_heading·sy) + y.
// Bounds that are only compared may come out as −0 where a vertex-by-vertex scan would keep +0,
// or the reverse; every other bit is that of the scan (turned_footprint_reference).
//
// Only the vertices that can hold an extreme under this turn and scale are computed: one of the
// mesh's lists (footprint_mesh.h), chosen by which of cosine, sine and scale are 0, infinite or
// NaN, and none at all when the model is so small beside (x, y) that every vertex lands on (x, y)
// exactly (a subnormal model anywhere but at x = 0 or y = 0). A model of thousands of vertices
// scattered over its extent computes a few dozen; at most 9 under an infinite scale, 1 under a
// zero scale. Not reduced:
// - a mesh whose vertices all lie on its outline (points on a circle) keeps them all and
//   computes each, unless the footprint collapses to (x, y): subnormal coordinates at x = 0 or
//   y = 0 cost the vertex count times the price of subnormal arithmetic (several times that of
//   normal values);
// - an infinite cosine or sine, which no heading gives, computes every vertex.
// `cost`, when given, adds the number of vertices computed.
Footprint turned_footprint(const FootprintMesh& mesh, float cos_heading, float sin_heading,
                           float scale, float x, float y, FootprintCost* cost = nullptr);

// The same footprint by its definition, vertex after vertex over the whole list: the reference
// turned_footprint must equal.
Footprint turned_footprint_reference(std::span<const geometry::Vector3> vertices, float cos_heading,
                                     float sin_heading, float scale, float x, float y);

// Footprint of a building: the x-y extent of its model's local vertices, turned about the
// vertical axis by the frame's heading and moved to the frame's origin. The heading is twice the
// single-precision arc tangent of the orientation's z over w; no scale is applied. An empty mesh
// gives the empty footprint. `observer`, when given, is told the steps, as those of building
// `building`.
Footprint building_footprint(const FootprintMesh& mesh, const formats::Frame& frame,
                             const MathsLibrary& maths = system_maths(),
                             BakeObserver* observer = nullptr, std::uint32_t building = 0);

}  // namespace ostrevane::scenery
