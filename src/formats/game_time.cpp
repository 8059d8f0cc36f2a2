#include "formats/game_time.h"

#include "formats/internal/field_list_reader.h"
#include "formats/region_fields.h"

namespace ostrevane::formats {

// Read as the lists in region_fields.h say.

std::expected<Season, ParseError> Season::unpack(ByteCursor& cursor) {
  return read_by_fields<Season>(cursor);
}

std::expected<GameTime, ParseError> GameTime::unpack(ByteCursor& cursor) {
  return read_by_fields<GameTime>(cursor);
}

}  // namespace ostrevane::formats
