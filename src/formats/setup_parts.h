// The fixed-size part records of a setup model: collision cylinders, lights and the locations
// where other objects are held or connected. All three are read field by field; a failure names
// the field and leaves the cursor at the record's start.
#pragma once

#include <cstdint>
#include <expected>

#include "formats/frame.h"
#include "geometry/vector3.h"

namespace ostrevane::formats {

// A collision cylinder standing on `origin`. 20 bytes.
struct CylSphere {
  geometry::Vector3 origin;
  OSTREVANE_FIELD_LINE(origin, 17);
  float radius = 0.0f;
  OSTREVANE_FIELD_LINE(radius, 19);
  float height = 0.0f;
  OSTREVANE_FIELD_LINE(height, 21);

  static constexpr std::size_t kSize = 20;

  [[nodiscard]] static std::expected<CylSphere, ParseError> unpack(ByteCursor& cursor);

  friend bool operator==(const CylSphere&, const CylSphere&) = default;
};

// A light attached to the model. 44 bytes.
struct LightInfo {
  Frame viewer_space_location;
  OSTREVANE_FIELD_LINE(viewer_space_location, 33);
  std::uint32_t color = 0;
  OSTREVANE_FIELD_LINE(color, 35);
  float intensity = 0.0f;
  OSTREVANE_FIELD_LINE(intensity, 37);
  float falloff = 0.0f;
  OSTREVANE_FIELD_LINE(falloff, 39);
  float cone_angle = 0.0f;
  OSTREVANE_FIELD_LINE(cone_angle, 41);

  static constexpr std::size_t kSize = 44;

  [[nodiscard]] static std::expected<LightInfo, ParseError> unpack(ByteCursor& cursor);

  friend bool operator==(const LightInfo&, const LightInfo&) = default;
};

// A holding or connection point: a part and a frame relative to it. 32 bytes.
struct LocationType {
  std::uint32_t part_id = 0;
  OSTREVANE_FIELD_LINE(part_id, 53);
  Frame frame;
  OSTREVANE_FIELD_LINE(frame, 55);

  static constexpr std::size_t kSize = 32;

  [[nodiscard]] static std::expected<LocationType, ParseError> unpack(ByteCursor& cursor);

  friend bool operator==(const LocationType&, const LocationType&) = default;
};

}  // namespace ostrevane::formats
