// The field lists of the landblock records of the cell archive (field_list.h). Their readers
// (cell_landblock.cpp, landblock_info.cpp) stay field by field and do not walk these lists: each
// failure names the field with the line of its declaration in the record's struct, a count
// (num_objects, num_buildings, num_stabs, count) is a field of its own there, and a failed
// record rewinds to its start.
#pragma once

#include <cstdint>

#include "formats/cell_landblock.h"
#include "formats/field_list.h"
#include "formats/geometry_fields.h"
#include "formats/landblock_info.h"

namespace ostrevane::formats {

template <class V, FieldsOf<CellLandblock> R>
void fields(V& v, R& block) {
  v.file_id("id", block.id);
  v.scalar("has_objects", block.has_objects);
  v.elements("terrain", block.terrain);
  v.elements("height", block.height);
}

template <class V, FieldsOf<Stab> R>
void fields(V& v, R& stab) {
  v.file_id("id", stab.id);
  v.record("frame", stab.frame);
}

template <class V, FieldsOf<PortalInternal> R>
void fields(V& v, R& portal) {
  v.scalar("flags", portal.flags);
  v.scalar("other_cell_id", portal.other_cell_id);
  v.scalar("other_portal_id", portal.other_portal_id);
  v.list("stab_list", portal.stab_list, kU16Count);  // its count is num_stabs
  // An odd stab list is followed by 2 bytes that end the portal on a multiple of 4 of its start.
  v.skip(portal.stab_list.size() % 2 != 0 ? 2 : 0);
}

template <class V, FieldsOf<BuildInfo> R>
void fields(V& v, R& building) {
  v.file_id("model_id", building.model_id);
  v.record("frame", building.frame);
  v.scalar("num_leaves", building.num_leaves);
  v.list("portals", building.portals, kU32Count);  // its count is num_portals
}

// Pairs in ascending key order, so equal tables give equal bytes.
template <class V, FieldsOf<RestrictionTable> R>
void fields(V& v, R& table) {
  v.count("count", table.tables, kU16Count);
  v.discarded("_bucket_size", std::uint16_t{0});
  v.elements("tables", table.tables);
}

template <class V, FieldsOf<LandblockInfo> R>
void fields(V& v, R& info) {
  v.file_id("id", info.id);
  v.scalar("num_cells", info.num_cells);
  v.list("objects", info.objects, kU32Count);  // its count is num_objects
  v.count("num_buildings", info.buildings, kU16Count);
  v.scalar_ahead("pack_mask", info.pack_mask);  // stored before the buildings, shown after them
  v.elements("buildings", info.buildings);
  v.stored_if((info.pack_mask & LandblockInfo::kRestrictionTableBit) != 0,
              [&] { v.optional("restriction_tables", info.restriction_tables); });
}

}  // namespace ostrevane::formats
