#include "formats/object_desc.h"

#include "formats/internal/field_list_reader.h"
#include "formats/scene_fields.h"

namespace ostrevane::formats {

// Read as the list in scene_fields.h says.
std::expected<ObjectDesc, ParseError> ObjectDesc::unpack(ByteCursor& cursor) {
  return read_by_fields<ObjectDesc>(cursor);
}

}  // namespace ostrevane::formats
