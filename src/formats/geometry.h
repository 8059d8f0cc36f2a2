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
  OSTREVANE_FIELD_LINE(x);
  OSTREVANE_FIELD_LINE(y);
  OSTREVANE_FIELD_LINE(z);
};
struct QuaternionLayout {
  OSTREVANE_FIELD_LINE(w);
  OSTREVANE_FIELD_LINE(x);
  OSTREVANE_FIELD_LINE(y);
  OSTREVANE_FIELD_LINE(z);
};
struct PlaneLayout {
  OSTREVANE_FIELD_LINE(normal);
  OSTREVANE_FIELD_LINE(d);
};
struct SphereLayout {
  OSTREVANE_FIELD_LINE(center);
  OSTREVANE_FIELD_LINE(radius);
};

// 12 bytes: x, y, z, taken exactly as stored.
std::expected<geometry::Vector3, ParseError> read_vector3(ByteCursor& cursor);
// 16 bytes: w first, then x, y, z; no normalisation.
std::expected<geometry::Quaternion, ParseError> read_quaternion(ByteCursor& cursor);
// 16 bytes: the normal, then d.
std::expected<geometry::Plane, ParseError> read_plane(ByteCursor& cursor);
// 16 bytes: the centre, then the radius.
std::expected<geometry::Sphere, ParseError> read_sphere(ByteCursor& cursor);

}  // namespace ostrevane::formats
