// Encoders of the geometry records, mirroring their readers field for field.
#pragma once

#include "formats/frame.h"
#include "geometry/plane.h"
#include "geometry/quaternion.h"
#include "geometry/sphere.h"
#include "geometry/vector3.h"
#include "write/byte_writer.h"

namespace ostrevane::write {

inline void encode(ByteWriter& out, const geometry::Vector3& v) {
  out.f32(v.x);
  out.f32(v.y);
  out.f32(v.z);
}

inline void encode(ByteWriter& out, const geometry::Quaternion& q) {
  out.f32(q.w);  // the scalar part is stored first
  out.f32(q.x);
  out.f32(q.y);
  out.f32(q.z);
}

inline void encode(ByteWriter& out, const geometry::Plane& p) {
  encode(out, p.normal);
  out.f32(p.d);
}

inline void encode(ByteWriter& out, const geometry::Sphere& s) {
  encode(out, s.center);
  out.f32(s.radius);
}

inline void encode(ByteWriter& out, const formats::Frame& f) {
  encode(out, f.origin);
  encode(out, f.orientation);
}

inline void encode(ByteWriter& out, const formats::Vec2Duv& uv) {
  out.f32(uv.u);
  out.f32(uv.v);
}

}  // namespace ostrevane::write
