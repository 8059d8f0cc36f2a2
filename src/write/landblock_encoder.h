// The landblock files of the cell archive, and through encode() (record_encoder.h) their
// records, written as their field lists say (formats/landblock_fields.h): the terrain (251
// bytes), and the landblock info with its objects, buildings, portals and restriction table.
// An odd stab list is followed by 2 zero bytes; the restriction table's pairs are written in
// ascending key order with a bucket size of 0, when pack_mask has bit 0 (empty if the record has
// none) and not otherwise, as the reader decides. The u16 counts (buildings, stabs, restriction
// pairs) throw std::length_error when a list exceeds 65535 entries.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/cell_landblock.h"
#include "formats/landblock_fields.h"
#include "formats/landblock_info.h"
#include "write/record_encoder.h"

namespace ostrevane::write {

// The bytes of the files 0xXXYYFFFF and 0xXXYYFFFE.
inline std::vector<std::uint8_t> encode_cell_landblock(const formats::CellLandblock& block) {
  return encode_file(block);
}
inline std::vector<std::uint8_t> encode_landblock_info(const formats::LandblockInfo& info) {
  return encode_file(info);
}

}  // namespace ostrevane::write
