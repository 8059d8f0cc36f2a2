// A point or direction: three f32 components.
#pragma once

namespace ostrevane::geometry {

struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  friend bool operator==(const Vector3&, const Vector3&) = default;
};

}  // namespace ostrevane::geometry
