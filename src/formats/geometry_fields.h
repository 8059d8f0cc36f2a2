// The field lists of the geometry records (field_list.h): every component an f32, in file order.
// Their readers (geometry.h, frame.h) stay field by field: each failure names the field with the
// line of its declaration in the record's layout struct and rewinds to the record's start.
#pragma once

#include "formats/field_list.h"
#include "formats/frame.h"
#include "geometry/plane.h"
#include "geometry/quaternion.h"
#include "geometry/sphere.h"
#include "geometry/vector3.h"

// The plain geometry types' lists stand in their own namespace, where a visitor finds them by
// argument-dependent lookup as it finds every other record's list.
namespace ostrevane::geometry {

template <class V, formats::FieldsOf<Vector3> R>
void fields(V& v, R& vector) {
  v.scalar("x", vector.x);
  v.scalar("y", vector.y);
  v.scalar("z", vector.z);
}

// The scalar part is stored first.
template <class V, formats::FieldsOf<Quaternion> R>
void fields(V& v, R& quaternion) {
  v.scalar("w", quaternion.w);
  v.scalar("x", quaternion.x);
  v.scalar("y", quaternion.y);
  v.scalar("z", quaternion.z);
}

template <class V, formats::FieldsOf<Plane> R>
void fields(V& v, R& plane) {
  v.record("normal", plane.normal);
  v.scalar("d", plane.d);
}

template <class V, formats::FieldsOf<Sphere> R>
void fields(V& v, R& sphere) {
  v.record("center", sphere.center);
  v.scalar("radius", sphere.radius);
}

}  // namespace ostrevane::geometry

namespace ostrevane::formats {

template <class V, FieldsOf<Frame> R>
void fields(V& v, R& frame) {
  v.record("origin", frame.origin);
  v.record("orientation", frame.orientation);
}

template <class V, FieldsOf<Vec2Duv> R>
void fields(V& v, R& uv) {
  v.scalar("u", uv.u);
  v.scalar("v", uv.v);
}

}  // namespace ostrevane::formats
