// The landblock records of the cell archive: the terrain and what stands on it.
#include "inspect/record_writers.h"

namespace ostrevane::inspect {

using namespace formats;

// The writers of the inner records are static functions of this namespace, not of an anonymous
// one: the shared templates find them through JsonWriter, by argument-dependent lookup.

static void write_json(JsonWriter& out, const Stab& stab) {
  out.begin_object();
  out.key("id");
  out.file_id(stab.id);
  out.key("frame");
  write_json(out, stab.frame);
  out.end_object();
}

static void write_json(JsonWriter& out, const PortalInternal& portal) {
  out.begin_object();
  out.key("flags");
  out.integer(portal.flags);
  out.key("other_cell_id");
  out.integer(portal.other_cell_id);
  out.key("other_portal_id");
  out.integer(portal.other_portal_id);
  out.key("stab_list");
  write_integers(out, portal.stab_list);
  out.end_object();
}

static void write_json(JsonWriter& out, const BuildInfo& building) {
  out.begin_object();
  out.key("model_id");
  out.file_id(building.model_id);
  out.key("frame");
  write_json(out, building.frame);
  out.key("num_leaves");
  out.integer(building.num_leaves);
  out.key("portals");
  write_records(out, building.portals);
  out.end_object();
}

static void write_json(JsonWriter& out, const RestrictionTable& table) {
  out.begin_object();
  out.key("tables");
  write_keyed_map(out, table.tables, [&out](std::uint32_t value) { out.integer(value); });
  out.end_object();
}

void write_json(JsonWriter& out, const CellLandblock& block) {
  out.begin_object();
  out.key("id");
  out.file_id(block.id);
  out.key("has_objects");
  out.integer(block.has_objects);
  out.key("terrain");
  write_integers(out, block.terrain);
  out.key("height");
  write_integers(out, block.height);
  out.end_object();
}

void write_json(JsonWriter& out, const LandblockInfo& info) {
  out.begin_object();
  out.key("id");
  out.file_id(info.id);
  out.key("num_cells");
  out.integer(info.num_cells);
  out.key("objects");
  write_records(out, info.objects);
  out.key("buildings");
  write_records(out, info.buildings);
  out.key("pack_mask");
  out.integer(info.pack_mask);
  out.key("restriction_tables");
  write_optional_record(out, info.restriction_tables);
  out.end_object();
}

}  // namespace ostrevane::inspect
