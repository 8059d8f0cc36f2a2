// A rotation: four f32 components, the scalar part w first.
#pragma once

namespace ostrevane::geometry {

struct Quaternion {
  float w = 1.0f;
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  friend bool operator==(const Quaternion&, const Quaternion&) = default;
};

}  // namespace ostrevane::geometry
