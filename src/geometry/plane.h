// A plane normal · p + d = 0.
#pragma once

#include "geometry/vector3.h"

namespace ostrevane::geometry {

struct Plane {
  Vector3 normal;
  float d = 0.0f;

  friend bool operator==(const Plane&, const Plane&) = default;
};

}  // namespace ostrevane::geometry
