/*
 * Writes a graphics object field by field: its id and flags, its surface list and its vertex
 * array, then the physics section, the sort centre, the drawing section and the degrade id. The
 * physics section, the drawing section and the degrade id are each written only when their flag
 * bit is set. Keyed maps of vertices and polygons are written in ascending key order through
 * sorted_keys, so two equal objects give equal bytes whatever order their hash maps iterate in.
 * Counts kept beside lists are checked only by assertions, which do not run when NDEBUG is
 * defined.
 */
#include "write/gfx_obj_encoder.h"

#include <algorithm>
#include <cassert>
#include <unordered_map>

#include "write/geometry_encoder.h"

namespace ostrevane::write {

namespace {

// Copies the keys out and sorts them, so callers can then look each entry up with at() in key
// order.
template <class Map>
std::vector<typename Map::key_type> sorted_keys(const Map& map) {
  std::vector<typename Map::key_type> keys;
  keys.reserve(map.size());
  for (const auto& entry : map) keys.push_back(entry.first);
  std::sort(keys.begin(), keys.end());
  return keys;
}

void encode_polygons(ByteWriter& out,
                     const std::unordered_map<std::uint16_t, formats::Polygon>& map) {
  // A compressed u32 count comes first, then each entry as its u16 id followed by the polygon.
  out.compressed_u32(static_cast<std::uint32_t>(map.size()));
  for (std::uint16_t id : sorted_keys(map)) {
    out.u16(id);
    encode(out, map.at(id));
  }
}

// Stands in for a tree the flags announce but the object lacks.
const formats::BspNode& tree_or_empty(const std::optional<formats::BspNode>& tree) {
  // Built once on first use and static, so the reference returned stays valid after the call.
  static const formats::BspNode empty_leaf;
  return tree ? *tree : empty_leaf;
}

}  // namespace

void encode(ByteWriter& out, const formats::SWVertex& vertex) {
  assert(vertex.uvs.size() == vertex.num_uvs);
  out.u16(vertex.num_uvs);
  encode(out, vertex.origin);
  encode(out, vertex.normal);
  for (const formats::Vec2Duv& uv : vertex.uvs) encode(out, uv);
}

void encode(ByteWriter& out, const formats::CVertexArray& array) {
  out.u32(array.vertex_type);
  out.u32(static_cast<std::uint32_t>(array.vertices.size()));
  // The count is written for every vertex type, but the vertices only for kVertexTypeWithVertices;
  // any other type leaves the count with nothing behind it.
  if (array.vertex_type != formats::kVertexTypeWithVertices) return;
  for (std::uint16_t id : sorted_keys(array.vertices)) {
    out.u16(id);
    encode(out, array.vertices.at(id));
  }
}

void encode(ByteWriter& out, const formats::Polygon& polygon) {
  assert(polygon.vertex_ids.size() == polygon.num_vertices);
  // Each uv index list is checked only when the polygon reports having it, which matches the
  // conditional writes at the end.
  assert(!polygon.has_pos_uv_indices() || polygon.pos_uv_indices.size() == polygon.num_vertices);
  assert(!polygon.has_neg_uv_indices() || polygon.neg_uv_indices.size() == polygon.num_vertices);
  out.u8(polygon.num_vertices);
  out.u8(polygon.stippling);
  out.i32(polygon.sides_type);
  out.put(polygon.pos_surface);
  out.put(polygon.neg_surface);
  for (std::uint16_t id : polygon.vertex_ids) out.u16(id);
  // Positive-side uv indices come first, then negative-side ones, after all the vertex ids; each
  // list appears only as its has_ predicate says.
  if (polygon.has_pos_uv_indices()) out.raw(polygon.pos_uv_indices);
  if (polygon.has_neg_uv_indices()) out.raw(polygon.neg_uv_indices);
}

void encode(ByteWriter& out, const formats::GfxObj& object) {
  out.u32(object.id);
  out.u32(object.flags);
  out.smart_vec(object.surfaces);
  encode(out, object.vertex_array);
  if ((object.flags & formats::kGfxHasPhysics) != 0) {
    assert(object.physics_bsp.has_value());
    encode_polygons(out, object.physics_polygons);
    encode(out, tree_or_empty(object.physics_bsp), formats::BspTreeKind::Physics);
  }
  // The sort centre sits between the two sections, so physics must be written before it and
  // drawing after it; swapping them would shift every later field.
  encode(out, object.sort_center);
  if ((object.flags & formats::kGfxHasDrawing) != 0) {
    assert(object.drawing_bsp.has_value());
    encode_polygons(out, object.drawing_polygons);
    encode(out, tree_or_empty(object.drawing_bsp), formats::BspTreeKind::Drawing);
  }
  // A set degrade bit with no id writes 0.
  if ((object.flags & formats::kGfxHasDegradeId) != 0) out.u32(object.degrade_id.value_or(0));
}

std::vector<std::uint8_t> encode_gfx_obj(const formats::GfxObj& object) {
  ByteWriter out;
  encode(out, object);
  return out.take();
}

}  // namespace ostrevane::write
