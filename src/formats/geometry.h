// Readers of the geometry records every format shares: Vector3, Quaternion, Plane and Sphere,
// read field by field in file order, all components little-endian f32.
#pragma once

#include <cstdint>
#include <expected>

#include "formats/record_reading.h"
#include "geometry/plane.h"
#include "geometry/quaternion.h"
#include "geometry/sphere.h"
#include "geometry/vector3.h"

namespace ostrevane::formats {

// The stored layout of each record, one line per field in file order: a field's context frame
// points at its line here.
struct Vector3Layout {
  OSTREVANE_FIELD_LINE(x, 19);
  OSTREVANE_FIELD_LINE(y, 20);
  OSTREVANE_FIELD_LINE(z, 21);
};
struct QuaternionLayout {
  OSTREVANE_FIELD_LINE(w, 24);
  OSTREVANE_FIELD_LINE(x, 25);
  OSTREVANE_FIELD_LINE(y, 26);
  OSTREVANE_FIELD_LINE(z, 27);
};
struct PlaneLayout {
  OSTREVANE_FIELD_LINE(normal, 30);
  OSTREVANE_FIELD_LINE(d, 31);
};
struct SphereLayout {
  OSTREVANE_FIELD_LINE(center, 34);
  OSTREVANE_FIELD_LINE(radius, 35);
};

// 12 bytes: x, y, z, taken exactly as stored.
[[nodiscard]] std::expected<geometry::Vector3, ParseError> read_vector3(ByteCursor& cursor);
// 16 bytes: w first, then x, y, z; no normalisation.
[[nodiscard]] std::expected<geometry::Quaternion, ParseError> read_quaternion(ByteCursor& cursor);
// 16 bytes: the normal, then d.
[[nodiscard]] std::expected<geometry::Plane, ParseError> read_plane(ByteCursor& cursor);
// 16 bytes: the centre, then the radius.
[[nodiscard]] std::expected<geometry::Sphere, ParseError> read_sphere(ByteCursor& cursor);

}  // namespace ostrevane::formats
