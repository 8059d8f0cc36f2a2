// A bounding sphere: its centre and its radius.
#pragma once

#include "math/vector3.h"

namespace ostrevane::math {

struct Sphere {
  Vector3 center;
  float radius = 0.0f;

  friend bool operator==(const Sphere&, const Sphere&) = default;
};

}  // namespace ostrevane::math
