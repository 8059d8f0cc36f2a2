/*
 * Writes the cell landblock (id, object word, terrain words, height bytes) and the landblock info
 * (objects, buildings with their portals, and an optional restriction table) in field order. Every
 * list count passes through checked_count before it is written, which bounds the list by the width
 * of its count. encode_cell_landblock and encode_landblock_info each write into a fresh writer and
 * return its bytes.
 */
#include "write/landblock_encoder.h"

#include <algorithm>
#include <utility>

#include "write/count.h"
#include "write/geometry_encoder.h"

namespace ostrevane::write {

void encode(ByteWriter& out, const formats::CellLandblock& block) {
  out.u32(block.id);
  out.u32(block.has_objects);
  // terrain and height have no count ahead of them, and every element of each is written.
  for (std::uint16_t word : block.terrain) out.u16(word);
  for (std::uint8_t height : block.height) out.u8(height);
}

void encode(ByteWriter& out, const formats::Stab& stab) {
  out.u32(stab.id);
  encode(out, stab.frame);
}

void encode(ByteWriter& out, const formats::PortalInternal& portal) {
  out.u16(portal.flags);
  out.u16(portal.other_cell_id);
  out.u16(portal.other_portal_id);
  const auto num_stabs = checked_count<std::uint16_t>(portal.stab_list.size(), "stab_list");
  out.u16(num_stabs);
  for (std::uint16_t stab : portal.stab_list) out.u16(stab);
  // A portal's header is 8 bytes and each stab adds 2, so only an odd count ends off a 4-byte
  // boundary: 3 stabs give 14 bytes, which padding brings to 16.
  if (num_stabs % 2 != 0) out.zeros(2);
}

void encode(ByteWriter& out, const formats::BuildInfo& building) {
  out.u32(building.model_id);
  encode(out, building.frame);
  out.u32(building.num_leaves);
  out.u32(checked_count<std::uint32_t>(building.portals.size(), "portals"));
  for (const formats::PortalInternal& portal : building.portals) encode(out, portal);
}

void encode(ByteWriter& out, const formats::RestrictionTable& table) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs(table.tables.begin(),
                                                             table.tables.end());
  // Sorting copies the pairs into ascending key order, so equal tables give equal bytes whatever
  // order the map iterates in.
  std::sort(pairs.begin(), pairs.end());
  out.u16(checked_count<std::uint16_t>(pairs.size(), "restriction pairs"));
  out.u16(0);  // bucket size, discarded by the reader
  for (const auto& [key, value] : pairs) {
    out.u32(key);
    out.u32(value);
  }
}

void encode(ByteWriter& out, const formats::LandblockInfo& info) {
  out.u32(info.id);
  out.u32(info.num_cells);
  out.u32(checked_count<std::uint32_t>(info.objects.size(), "objects"));
  for (const formats::Stab& stab : info.objects) encode(out, stab);
  // The building count and pack_mask are both u16 and come before the buildings themselves.
  out.u16(checked_count<std::uint16_t>(info.buildings.size(), "buildings"));
  out.u16(info.pack_mask);
  for (const formats::BuildInfo& building : info.buildings) encode(out, building);
  if (info.pack_mask & formats::LandblockInfo::kRestrictionTableBit) {
    if (info.restriction_tables) {
      encode(out, *info.restriction_tables);
    } else {
      encode(out, formats::RestrictionTable{});
    }
  }
}

std::vector<std::uint8_t> encode_cell_landblock(const formats::CellLandblock& block) {
  ByteWriter out;
  encode(out, block);
  return out.take();
}

std::vector<std::uint8_t> encode_landblock_info(const formats::LandblockInfo& info) {
  ByteWriter out;
  encode(out, info);
  return out.take();
}

}  // namespace ostrevane::write
