/*
 * Reads the three setup-model part records, filling each field in on-disk order through a
 * FieldReader named after the record and given kSetupModelSource. OSTREVANE_TRY stops at the first
 * field that fails. The frames inside lights and locations are read by a local adapter that passes
 * kGraphicsSource instead.
 */
#include "formats/setup_parts.h"

#include "dat/try.h"
#include "formats/geometry.h"

namespace ostrevane::formats {

namespace {

// Wraps Frame::unpack as a cursor-only reader for fields.read, with its source fixed to
// kGraphicsSource even inside setup-model records.
[[nodiscard]] std::expected<Frame, ParseError> read_graphics_frame(ByteCursor& cursor) {
  return Frame::unpack(cursor, kGraphicsSource);
}

}  // namespace

std::expected<CylSphere, ParseError> CylSphere::unpack(ByteCursor& cursor) {
  FieldReader fields(cursor, "CylSphere", kSetupModelSource);
  CylSphere cyl;
  // Reading order is byte order: origin is three f32s (12 bytes), then radius and height (4 each),
  // which make the 20 of kSize.
  OSTREVANE_TRY(cyl.origin, fields.read("origin", origin_line, read_vector3));
  OSTREVANE_TRY(cyl.radius, fields.read("radius", radius_line, read_f32));
  OSTREVANE_TRY(cyl.height, fields.read("height", height_line, read_f32));
  return cyl;
}

std::expected<LightInfo, ParseError> LightInfo::unpack(ByteCursor& cursor) {
  FieldReader fields(cursor, "LightInfo", kSetupModelSource);
  LightInfo light;
  // The frame is 28 bytes (a 12-byte origin and a 16-byte quaternion); with the four 4-byte fields
  // after it that makes the 44 of kSize.
  OSTREVANE_TRY(
      light.viewer_space_location,
      fields.read("viewer_space_location", viewer_space_location_line, read_graphics_frame));
  OSTREVANE_TRY(light.color, fields.read("color", color_line, read_u32));
  OSTREVANE_TRY(light.intensity, fields.read("intensity", intensity_line, read_f32));
  OSTREVANE_TRY(light.falloff, fields.read("falloff", falloff_line, read_f32));
  OSTREVANE_TRY(light.cone_angle, fields.read("cone_angle", cone_angle_line, read_f32));
  return light;
}

std::expected<LocationType, ParseError> LocationType::unpack(ByteCursor& cursor) {
  FieldReader fields(cursor, "LocationType", kSetupModelSource);
  LocationType location;
  // part_id (4 bytes) precedes the 28-byte frame, giving the 32 of kSize.
  OSTREVANE_TRY(location.part_id, fields.read("part_id", part_id_line, read_u32));
  OSTREVANE_TRY(location.frame, fields.read("frame", frame_line, read_graphics_frame));
  return location;
}

}  // namespace ostrevane::formats
