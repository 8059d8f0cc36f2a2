// The region file, and through encode() (record_encoder.h) the region's time and sections, each
// written as its field list says (formats/region_fields.h). Strings are padded to 4 counted from
// the start of the writer's buffer, so a region must be encoded into a writer that starts with
// it (as encode_region does). The optional sections that section_mask selects are written, a
// selected section that the record lacks as an empty one (all counts 0, all words 0).
#pragma once

#include <cstdint>
#include <vector>

#include "formats/region.h"
#include "formats/region_fields.h"
#include "write/record_encoder.h"

namespace ostrevane::write {

// The bytes of a region file.
inline std::vector<std::uint8_t> encode_region(const formats::Region& region) {
  return encode_file(region);
}

}  // namespace ostrevane::write
