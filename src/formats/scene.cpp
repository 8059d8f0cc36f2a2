#include "formats/scene.h"

#include "formats/internal/field_list_reader.h"
#include "formats/scene_fields.h"

namespace ostrevane::formats {

// Read as the list in scene_fields.h says.
std::expected<Scene, ParseError> Scene::unpack(ByteCursor& cursor) {
  return read_by_fields<Scene>(cursor);
}

}  // namespace ostrevane::formats
