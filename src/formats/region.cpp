/*
 * Each unpack hands its type to read_by_fields, which walks that type's field list in
 * region_fields.h in order. For Region the list reads section_mask before the optional sections it
 * gates, so the mask decides which sections are consumed.
 */
#include "formats/region.h"

#include "formats/internal/field_list_reader.h"
#include "formats/region_fields.h"

namespace ostrevane::formats {

// Each section is read as its list in region_fields.h says.

std::expected<SkyDesc, ParseError> SkyDesc::unpack(ByteCursor& cursor) {
  return read_by_fields<SkyDesc>(cursor);
}

std::expected<SoundDesc, ParseError> SoundDesc::unpack(ByteCursor& cursor) {
  return read_by_fields<SoundDesc>(cursor);
}

std::expected<SceneDesc, ParseError> SceneDesc::unpack(ByteCursor& cursor) {
  return read_by_fields<SceneDesc>(cursor);
}

std::expected<TerrainDesc, ParseError> TerrainDesc::unpack(ByteCursor& cursor) {
  return read_by_fields<TerrainDesc>(cursor);
}

std::expected<RegionMisc, ParseError> RegionMisc::unpack(ByteCursor& cursor) {
  return read_by_fields<RegionMisc>(cursor);
}

std::expected<Region, ParseError> Region::unpack(ByteCursor& cursor) {
  return read_by_fields<Region>(cursor);
}

}  // namespace ostrevane::formats
