#include "scenery/footprint_mesh.h"

// clang-format off: the floating-point settings hold from here on, so they come first.
#include "portable_maths/strict_floating_point.h"
// clang-format on

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace ostrevane::scenery {
namespace {

using Point = FootprintMesh::Point;

// −0 and +0 are one value here, as they are to every comparison a footprint takes part in.
constexpr auto x_then_y = [](const Point& a, const Point& b) {
  return a.x < b.x || (a.x == b.x && a.y < b.y);
};
constexpr auto same = [](const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; };
int sign_of(float v) { return (v > 0.0f) - (v < 0.0f); }

// Pareto frontiers by a walk. Points come grouped by a primary key, the groups ordered from the
// furthest out in the frontier's primary direction. A group's point of highest secondary value
// is on the frontier of (that primary direction, highest secondary) when it is strictly above
// every point walked before: no other point is at least as far out in both, except those equal
// to it. Every point left out has one kept that is at least as far out in both (the first
// walked of the highest points up to its own group). Likewise the lowest secondary value.
// Appends the group's highest point to `highest` and its lowest to `lowest` when they are on
// their frontiers, for each that is given.
template <class Primary, class Secondary>
void walk_frontiers(std::span<const Point> grouped, bool backwards, Primary primary,
                    Secondary secondary, std::vector<Point>* highest, std::vector<Point>* lowest) {
  const std::size_t n = grouped.size();
  const auto at = [&](std::size_t i) -> const Point& { return grouped[backwards ? n - 1 - i : i]; };
  bool first = true;
  float top = 0.0f;
  float bottom = 0.0f;
  for (std::size_t begin = 0; begin < n;) {
    std::size_t high = begin;
    std::size_t low = begin;
    std::size_t end = begin + 1;
    for (; end < n && primary(at(end)) == primary(at(begin)); ++end) {
      if (secondary(at(end)) > secondary(at(high))) high = end;
      if (secondary(at(end)) < secondary(at(low))) low = end;
    }
    if (highest != nullptr && (first || secondary(at(high)) > top)) highest->push_back(at(high));
    if (lowest != nullptr && (first || secondary(at(low)) < bottom)) lowest->push_back(at(low));
    if (first || secondary(at(high)) > top) top = secondary(at(high));
    if (first || secondary(at(low)) < bottom) bottom = secondary(at(low));
    first = false;
    begin = end;
  }
}

// Sorted, each value once.
void without_repeats(std::vector<Point>& points) {
  std::sort(points.begin(), points.end(), x_then_y);
  points.erase(std::unique(points.begin(), points.end(), same), points.end());
}

}  // namespace

FootprintMesh::FootprintMesh(std::initializer_list<geometry::Vector3> vertices)
    : FootprintMesh(std::vector<geometry::Vector3>(vertices)) {}

FootprintMesh::FootprintMesh(std::vector<geometry::Vector3> vertices)
    : vertices_(std::move(vertices)) {
  // vertices with a NaN coordinate never move a bound; the rest, and the single-vertex lists
  std::vector<Point> usable;
  usable.reserve(vertices_.size());
  Point classes[9];
  bool class_seen[9] = {};
  std::vector<Point> finite;
  std::vector<Point> least;
  float least_size = 0.0f;
  for (const geometry::Vector3& v : vertices_) {
    if (std::isnan(v.x) || std::isnan(v.y)) continue;
    const Point p{v.x, v.y};
    usable.push_back(p);
    const float size = std::max(std::fabs(p.x), std::fabs(p.y));
    magnitude_ = std::max(magnitude_, size);
    if (least.empty() || size < least_size) {
      least = {p};
      least_size = size;
    }
    if (finite.empty() && std::isfinite(p.x) && std::isfinite(p.y)) finite.push_back(p);
    const int sign_class = 3 * (sign_of(p.x) + 1) + sign_of(p.y) + 1;
    if (!class_seen[sign_class]) {
      class_seen[sign_class] = true;
      classes[sign_class] = p;
    }
  }

  // One sort by x gives the groups of equal x from either end, and, merging its negative part
  // reversed with the rest, the groups of equal |x| from the nearest 0.
  std::sort(usable.begin(), usable.end(), x_then_y);
  const auto x = [](const Point& p) { return p.x; };
  const auto y = [](const Point& p) { return p.y; };
  const auto abs_x = [](const Point& p) { return std::fabs(p.x); };
  const auto abs_y = [](const Point& p) { return std::fabs(p.y); };
  const auto negative =
      std::partition_point(usable.begin(), usable.end(), [](const Point& p) { return p.x < 0.0f; });
  std::vector<Point> by_abs_x(usable.size());
  std::merge(std::make_reverse_iterator(negative), usable.rend(), negative, usable.end(),
             by_abs_x.begin(),
             [](const Point& a, const Point& b) { return std::fabs(a.x) < std::fabs(b.x); });

  std::vector<Point> turn;
  std::vector<Point> axis;
  for (const bool from_high_x : {false, true}) {
    walk_frontiers(usable, from_high_x, x, y, &turn, &turn);        // (±x, ±y)
    walk_frontiers(usable, from_high_x, x, abs_y, nullptr, &axis);  // (±x, least |y|)
  }
  walk_frontiers(by_abs_x, false, abs_x, y, &axis, &axis);  // (±y, least |x|)
  without_repeats(turn);
  without_repeats(axis);

  const auto append = [this](std::size_t list, std::span<const Point> points) {
    points_.insert(points_.end(), points.begin(), points.end());
    ends_[list] = points_.size();
  };
  points_.reserve(turn.size() + axis.size() + 9 + finite.size() + least.size());
  append(0, turn);
  append(1, axis);
  std::vector<Point> one_per_class;
  for (int i = 0; i < 9; ++i) {
    if (class_seen[i]) one_per_class.push_back(classes[i]);
  }
  append(2, one_per_class);
  append(3, finite);
  append(4, least);
}

}  // namespace ostrevane::scenery
