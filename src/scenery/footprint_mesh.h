// A model's local vertices in the form the footprints are computed from. A footprint only needs
// the extremes of the vertices turned, scaled and moved, so what is kept here is whatever gives
// the same extremes as the whole list.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

#include "math/vector3.h"

namespace ostrevane::scenery {

class FootprintMesh {
 public:
  FootprintMesh() = default;
  // A mesh is its vertices, in the model's own space; their order does not matter.
  FootprintMesh(std::vector<math::Vector3> vertices) : vertices_(std::move(vertices)) {}
  FootprintMesh(std::initializer_list<math::Vector3> vertices) : vertices_(vertices) {}

  std::span<const math::Vector3> vertices() const noexcept { return vertices_; }
  bool empty() const noexcept { return vertices_.empty(); }

 private:
  std::vector<math::Vector3> vertices_;
};

}  // namespace ostrevane::scenery
