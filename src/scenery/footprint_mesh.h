// A model's local vertices in the form the footprints are computed from. A footprint only needs
// the extremes of the vertices turned, scaled and moved, so besides the whole list a mesh keeps,
// worked out once when it is made, the few vertices that can hold such an extreme.
//
// Why few suffice: with c and s the cosine and sine of the turn and k the scale, a footprint's
// x coordinate is fx = (c·(vx·k) − s·(vy·k)) + x in single precision. Rounding is monotone, so
// fx never decreases as vx grows when c·k > 0 and never increases when c·k < 0, and likewise
// in vy with the sign of −s·k; fy = (s·(vx·k) + c·(vy·k)) + y alike. The largest and smallest
// fx and fy therefore lie among the vertices that no other vertex passes in both x and y in one
// of the four directions (+x +y, +x −y, −x +y, −x −y): the four Pareto frontiers. Where an
// operation gives NaN (inf·0, inf − inf, or overflow followed by either) monotonicity fails, and
// the other lists below cover those cases; footprint.cpp sets out which list serves when.
//
// Lists kept, each without vertices that have a NaN coordinate (those give NaN footprint
// coordinates under any turn and move no bound), and each without repeats:
// - turn_extremes: the union of the four Pareto frontiers, infinite coordinates included.
// - axis_extremes: the frontiers of (±x, least |y|) and (±y, least |x|), for turns with c or s
//   exactly 0, where an overflowing vy·k (or vx·k) makes fx (fy) NaN whatever vx (vy) is.
// - sign_classes: one vertex per combination of the signs of x and y (negative, zero, positive),
//   for infinite scales, under which a coordinate becomes −inf, NaN or +inf by its sign alone.
// - finite_vertex: one vertex with both coordinates finite, if any, for the scale 0.
// - least_magnitude: the vertex whose larger |coordinate| is least, for c = s = 0.
//
// Sizes: a frontier of n points scattered at random over an area holds about ln n of them, so
// a model of thousands of vertices keeps a few dozen. Every vertex of a convex outline (points
// on a circle) is on a frontier; such a mesh keeps all its vertices.
//
// Cost: made in O(n log n) time and O(n) extra memory.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <vector>

#include "geometry/vector3.h"

namespace ostrevane::scenery {

class FootprintMesh {
 public:
  // A vertex's x and y, all a footprint uses.
  struct Point {
    float x = 0.0f;
    float y = 0.0f;
  };

  FootprintMesh() = default;
  // A mesh is its vertices, in the model's own space; their order does not matter.
  FootprintMesh(std::vector<geometry::Vector3> vertices);
  FootprintMesh(std::initializer_list<geometry::Vector3> vertices);

  // All the vertices, as given.
  std::span<const geometry::Vector3> vertices() const noexcept { return vertices_; }
  bool empty() const noexcept { return vertices_.empty(); }

  // The lists of the file comment; all are empty when every vertex has a NaN coordinate.
  std::span<const Point> turn_extremes() const noexcept { return list(0); }
  std::span<const Point> axis_extremes() const noexcept { return list(1); }
  std::span<const Point> sign_classes() const noexcept { return list(2); }
  std::span<const Point> finite_vertex() const noexcept { return list(3); }
  std::span<const Point> least_magnitude() const noexcept { return list(4); }
  // The largest |x| or |y| of the vertices without NaN: +inf if one is infinite, 0 if there are
  // none.
  float magnitude() const noexcept { return magnitude_; }

 private:
  static constexpr std::size_t kLists = 5;

  std::span<const Point> list(std::size_t i) const noexcept {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::span<const Point>(points_).subspan(begin, ends_[i] - begin);
  }

  std::vector<geometry::Vector3> vertices_;
  std::vector<Point> points_;      // the lists, one after the other
  std::size_t ends_[kLists] = {};  // where each list ends in points_
  float magnitude_ = 0.0f;
};

}  // namespace ostrevane::scenery
