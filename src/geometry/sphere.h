// A bounding sphere: its centre and its radius.
#pragma once

#include "geometry/vector3.h"

namespace ostrevane::geometry {

struct Sphere {
  Vector3 center;
  float radius = 0.0f;

  friend bool operator==(const Sphere&, const Sphere&) = default;
};

}  // namespace ostrevane::geometry
