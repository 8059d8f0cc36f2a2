/*
 * Writes the geometry and frame value types as JSON objects, one key per component in storage
 * order. Floats go through float32 so each prints as the shortest text that reads back to it.
 * Plane, Sphere and Frame nest their vector and quaternion through the overloads above them.
 */
#include "inspect/record_writers.h"

namespace ostrevane::inspect {

void write_json(JsonWriter& out, const geometry::Vector3& v) {
  out.begin_object();
  out.key("x");
  out.float32(v.x);
  out.key("y");
  out.float32(v.y);
  out.key("z");
  out.float32(v.z);
  out.end_object();
}

void write_json(JsonWriter& out, const geometry::Quaternion& q) {
  out.begin_object();
  // w comes first, in the quaternion's stored order, so the object reads w, x, y, z.
  out.key("w");
  out.float32(q.w);
  out.key("x");
  out.float32(q.x);
  out.key("y");
  out.float32(q.y);
  out.key("z");
  out.float32(q.z);
  out.end_object();
}

void write_json(JsonWriter& out, const geometry::Plane& p) {
  out.begin_object();
  out.key("normal");
  write_json(out, p.normal);
  out.key("d");
  out.float32(p.d);
  out.end_object();
}

void write_json(JsonWriter& out, const geometry::Sphere& s) {
  out.begin_object();
  out.key("center");
  write_json(out, s.center);
  out.key("radius");
  out.float32(s.radius);
  out.end_object();
}

void write_json(JsonWriter& out, const formats::Frame& f) {
  out.begin_object();
  // A frame is written as two nested objects, origin and orientation, not as seven flat numbers.
  out.key("origin");
  write_json(out, f.origin);
  out.key("orientation");
  write_json(out, f.orientation);
  out.end_object();
}

void write_json(JsonWriter& out, const formats::Vec2Duv& uv) {
  out.begin_object();
  out.key("u");
  out.float32(uv.u);
  out.key("v");
  out.float32(uv.v);
  out.end_object();
}

}  // namespace ostrevane::inspect
