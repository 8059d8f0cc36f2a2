// A placement: an origin and an orientation. The same 28-byte record appears among the
// graphics records and among the landblock records; the two differ only in the source path
// their context frames carry, which the caller passes.
#pragma once

#include <expected>
#include <string_view>

#include "formats/geometry.h"
#include "geometry/quaternion.h"
#include "geometry/vector3.h"

namespace ostrevane::formats {

struct Frame {
  geometry::Vector3 origin;
  OSTREVANE_FIELD_LINE(origin, 17);
  geometry::Quaternion orientation;
  OSTREVANE_FIELD_LINE(orientation, 19);

  // `source` is kGraphicsSource or kLandblockSource.
  [[nodiscard]] static std::expected<Frame, ParseError> unpack(ByteCursor& cursor,
                                                               std::string_view source);

  friend bool operator==(const Frame&, const Frame&) = default;
};

// Texture coordinates of a vertex.
struct Vec2Duv {
  float u = 0.0f;
  OSTREVANE_FIELD_LINE(u, 30);
  float v = 0.0f;
  OSTREVANE_FIELD_LINE(v, 32);

  [[nodiscard]] static std::expected<Vec2Duv, ParseError> unpack(ByteCursor& cursor);

  friend bool operator==(const Vec2Duv&, const Vec2Duv&) = default;
};

}  // namespace ostrevane::formats
