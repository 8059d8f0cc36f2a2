// Encoders of the landblock records of the cell archive, mirroring CellLandblock::unpack and
// LandblockInfo::unpack record for record.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/cell_landblock.h"
#include "formats/landblock_info.h"
#include "write/byte_writer.h"

namespace ostrevane::write {

void encode(ByteWriter& out, const formats::CellLandblock& block);  // 251 bytes

void encode(ByteWriter& out, const formats::Stab& stab);
// Writes the 2 alignment bytes (zero) after an odd stab list.
void encode(ByteWriter& out, const formats::PortalInternal& portal);
void encode(ByteWriter& out, const formats::BuildInfo& building);
// Pairs in ascending key order, so equal tables give equal bytes; the bucket size is written 0.
void encode(ByteWriter& out, const formats::RestrictionTable& table);
// The restriction table is written when pack_mask has bit 0 (empty if the record has none) and
// not otherwise, as the reader decides. The u16 counts (buildings, stabs, restriction pairs)
// throw std::length_error when a list exceeds 65535 entries.
void encode(ByteWriter& out, const formats::LandblockInfo& info);

// The bytes of the files 0xXXYYFFFF and 0xXXYYFFFE.
std::vector<std::uint8_t> encode_cell_landblock(const formats::CellLandblock& block);
std::vector<std::uint8_t> encode_landblock_info(const formats::LandblockInfo& info);

}  // namespace ostrevane::write
