/*
 * Reads the 28-byte Frame (a 12-byte Vector3 origin, then a 16-byte Quaternion) and the two-float
 * Vec2Duv field by field through a FieldReader, which tags each field with its name and declared
 * line; Frame takes its source path from the caller.
 */
#include "formats/frame.h"

#include "dat/try.h"

namespace ostrevane::formats {

std::expected<Frame, ParseError> Frame::unpack(ByteCursor& cursor, std::string_view source) {
  FieldReader fields(cursor, "Frame", source);
  Frame frame;
  OSTREVANE_TRY(frame.origin, fields.read("origin", origin_line, read_vector3));
  OSTREVANE_TRY(frame.orientation, fields.read("orientation", orientation_line, read_quaternion));
  return frame;
}

std::expected<Vec2Duv, ParseError> Vec2Duv::unpack(ByteCursor& cursor) {
  FieldReader fields(cursor, "Vec2Duv", kGraphicsSource);
  Vec2Duv uv;
  OSTREVANE_TRY(uv.u, fields.read("u", u_line, read_f32));
  OSTREVANE_TRY(uv.v, fields.read("v", v_line, read_f32));
  return uv;
}

}  // namespace ostrevane::formats
