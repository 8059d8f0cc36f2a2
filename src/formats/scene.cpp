#include "formats/scene.h"

#include "dat/try.h"
#include "formats/record_reading.h"

namespace ostrevane::formats {

std::expected<Scene, ParseError> Scene::unpack(ByteCursor& cursor) {
  Scene scene;
  OSTREVANE_TRY(scene.id, cursor.read_u32());
  OSTREVANE_TRY(scene.objects, read_counted_list(cursor, ObjectDesc::kSize, ObjectDesc::unpack));
  return scene;
}

}  // namespace ostrevane::formats
