#include "formats/polygon.h"

#include "formats/gfx_obj_fields.h"
#include "formats/internal/field_list_reader.h"

namespace ostrevane::formats {

// Read as the list in gfx_obj_fields.h says.
std::expected<Polygon, ParseError> Polygon::unpack(ByteCursor& cursor) {
  return read_by_fields<Polygon>(cursor);
}

}  // namespace ostrevane::formats
