// The graphics object: its vertex array, polygons and BSP trees.
#include <variant>

#include "inspect/record_writers.h"

namespace ostrevane::inspect {

using namespace formats;

// The writers of the inner records are static functions of this namespace, not of an anonymous
// one: the shared templates find them through JsonWriter, by argument-dependent lookup.

static void write_json(JsonWriter& out, const SWVertex& vertex) {
  out.begin_object();
  out.key("num_uvs");
  // num_uvs is written as stored, next to the uvs list whose length SWVertex::unpack took from it.
  out.integer(vertex.num_uvs);
  out.key("origin");
  write_json(out, vertex.origin);
  out.key("normal");
  write_json(out, vertex.normal);
  out.key("uvs");
  write_records(out, vertex.uvs);
  out.end_object();
}

static void write_json(JsonWriter& out, const CVertexArray& array) {
  out.begin_object();
  out.key("vertex_type");
  out.integer(array.vertex_type);
  out.key("vertices");
  // For any vertex_type other than 1 the map is empty, so only the type carries information.
  write_record_map(out, array.vertices);
  out.end_object();
}

static void write_json(JsonWriter& out, const Polygon& polygon) {
  out.begin_object();
  out.key("num_vertices");
  // num_vertices is written as stored, beside the vertex_ids list, rather than derived from that
  // list's length.
  out.integer(polygon.num_vertices);
  out.key("stippling");
  out.integer(polygon.stippling);
  out.key("sides_type");
  out.integer(polygon.sides_type);
  out.key("pos_surface");
  out.integer(polygon.pos_surface);
  out.key("neg_surface");
  out.integer(polygon.neg_surface);
  out.key("vertex_ids");
  write_integers(out, polygon.vertex_ids);
  out.key("pos_uv_indices");
  write_integers(out, polygon.pos_uv_indices);
  out.key("neg_uv_indices");
  write_integers(out, polygon.neg_uv_indices);
  out.end_object();
}

static void write_json(JsonWriter& out, const PortalPoly& portal) {
  out.begin_object();
  out.key("portal_index");
  out.integer(portal.portal_index);
  out.key("poly_id");
  out.integer(portal.poly_id);
  out.end_object();
}

// A child subtree, or null.
static void write_child(JsonWriter& out, const std::unique_ptr<BspNode>& child) {
  // Each child recurses into write_json(BspNode), so output depth follows tree depth; a missing
  // child becomes null.
  if (child) {
    write_json(out, *child);
  } else {
    out.null();
  }
}

static void write_fields(JsonWriter& out, const BspLeaf& leaf) {
  // Each form writes its "form" tag first, so a reader knows the variant before the rest of its
  // members.
  out.key("form");
  out.string("leaf");
  out.key("leaf_index");
  out.integer(leaf.leaf_index);
  out.key("leaf_word");
  out.integer(leaf.leaf_word);
  out.key("bounding_sphere");
  write_optional_record(out, leaf.bounding_sphere);
  out.key("poly_ids");
  write_integers(out, leaf.poly_ids);
}

static void write_fields(JsonWriter& out, const InternalNode& node) {
  out.key("form");
  out.string("internal");
  out.key("node_type");
  // node_type is written through file_id, so it prints as "0x" and eight hex digits rather than as
  // a decimal number.
  out.file_id(node.node_type);  // a tag: its four letters as one u32
  out.key("splitting_plane");
  write_json(out, node.splitting_plane);
  out.key("pos_child");
  // Children are written inline, so a whole subtree sits inside its parent's object before that
  // node's bounding_sphere and poly_ids.
  write_child(out, node.pos_child);
  out.key("neg_child");
  write_child(out, node.neg_child);
  out.key("bounding_sphere");
  write_optional_record(out, node.bounding_sphere);
  out.key("poly_ids");
  write_integers(out, node.poly_ids);
}

static void write_fields(JsonWriter& out, const BspPortal& portal) {
  out.key("form");
  out.string("portal");
  out.key("splitting_plane");
  write_json(out, portal.splitting_plane);
  out.key("pos_child");
  write_child(out, portal.pos_child);
  out.key("neg_child");
  write_child(out, portal.neg_child);
  out.key("bounding_sphere");
  write_optional_record(out, portal.bounding_sphere);
  out.key("poly_ids");
  write_integers(out, portal.poly_ids);
  out.key("portals");
  // Only the portal form has a portals list, each PortalPoly an object of portal_index and
  // poly_id.
  write_records(out, portal.portals);
}

void write_json(JsonWriter& out, const BspNode& node) {
  out.begin_object();
  // std::visit picks the write_fields overload for whichever form the node holds, all inside one
  // object, so the three forms differ only in their members.
  std::visit([&out](const auto& form) { write_fields(out, form); }, node.form);
  out.end_object();
}

void write_json(JsonWriter& out, const GfxObj& object) {
  out.begin_object();
  out.key("id");
  // The object's id and surfaces print as hex file ids; flags prints as a plain integer.
  out.file_id(object.id);
  out.key("flags");
  out.integer(object.flags);
  out.key("surfaces");
  write_file_ids(out, object.surfaces);
  out.key("vertex_array");
  write_json(out, object.vertex_array);
  out.key("physics_polygons");
  // The physics polygons and tree are written before sort_center, and the drawing polygons and
  // tree after it, in a fixed member order.
  write_record_map(out, object.physics_polygons);
  out.key("physics_bsp");
  write_optional_record(out, object.physics_bsp);
  out.key("sort_center");
  write_json(out, object.sort_center);
  out.key("drawing_polygons");
  write_record_map(out, object.drawing_polygons);
  out.key("drawing_bsp");
  write_optional_record(out, object.drawing_bsp);
  out.key("degrade_id");
  // A present degrade_id is handed to the lambda, which writes it as a hex file id.
  write_optional(out, object.degrade_id, [&out](std::uint32_t id) { out.file_id(id); });
  out.end_object();
}

}  // namespace ostrevane::inspect
