/*
 * Reads the shared geometry records field by field in file order, each through a FieldReader that
 * tags every field with its record name, kMathSource and the line from the matching *Layout
 * struct. Plane and Sphere call read_vector3 for their normal and centre, so any change to
 * read_vector3 changes how those two records are read as well.
 */
#include "formats/geometry.h"

#include "dat/try.h"

namespace ostrevane::formats {

std::expected<geometry::Vector3, ParseError> read_vector3(ByteCursor& cursor) {
  FieldReader fields(cursor, "Vector3", kMathSource);
  geometry::Vector3 v;
  OSTREVANE_TRY(v.x, fields.read("x", Vector3Layout::x_line, read_f32));
  OSTREVANE_TRY(v.y, fields.read("y", Vector3Layout::y_line, read_f32));
  OSTREVANE_TRY(v.z, fields.read("z", Vector3Layout::z_line, read_f32));
  return v;
}

std::expected<geometry::Quaternion, ParseError> read_quaternion(ByteCursor& cursor) {
  FieldReader fields(cursor, "Quaternion", kMathSource);
  geometry::Quaternion q;
  OSTREVANE_TRY(q.w, fields.read("w", QuaternionLayout::w_line, read_f32));
  OSTREVANE_TRY(q.x, fields.read("x", QuaternionLayout::x_line, read_f32));
  OSTREVANE_TRY(q.y, fields.read("y", QuaternionLayout::y_line, read_f32));
  OSTREVANE_TRY(q.z, fields.read("z", QuaternionLayout::z_line, read_f32));
  return q;
}

std::expected<geometry::Plane, ParseError> read_plane(ByteCursor& cursor) {
  FieldReader fields(cursor, "Plane", kMathSource);
  geometry::Plane p;
  // The normal takes bytes 0-11 through read_vector3 and d the last 4, for 16 bytes in all.
  OSTREVANE_TRY(p.normal, fields.read("normal", PlaneLayout::normal_line, read_vector3));
  OSTREVANE_TRY(p.d, fields.read("d", PlaneLayout::d_line, read_f32));
  return p;
}

std::expected<geometry::Sphere, ParseError> read_sphere(ByteCursor& cursor) {
  FieldReader fields(cursor, "Sphere", kMathSource);
  geometry::Sphere s;
  // This has the same shape as Plane: a 12-byte centre, then a 4-byte radius.
  OSTREVANE_TRY(s.center, fields.read("center", SphereLayout::center_line, read_vector3));
  OSTREVANE_TRY(s.radius, fields.read("radius", SphereLayout::radius_line, read_f32));
  return s;
}

}  // namespace ostrevane::formats
