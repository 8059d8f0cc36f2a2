// The field lists of the graphics object, its vertex array and its polygons (field_list.h); the
// trees are in bsp_fields.h. The list reader reads the vertex array and the polygons. SWVertex
// keeps its field-by-field reader (vertex_array.cpp): each failure names the field with the line
// of its declaration in the struct, and rewinds. The object's own reader (gfx_obj.cpp) stays
// hand-written: its degrade id is present whenever its flag is set, even when it is 0, where the
// list's optional file ids are absent when they are 0; and its trees are read by the tree reader.
#pragma once

#include "formats/bsp.h"
#include "formats/field_list.h"
#include "formats/geometry_fields.h"
#include "formats/gfx_obj.h"
#include "formats/polygon.h"
#include "formats/vertex_array.h"

namespace ostrevane::formats {

template <class V, FieldsOf<SWVertex> R>
void fields(V& v, R& vertex) {
  v.scalar("num_uvs", vertex.num_uvs);
  v.record("origin", vertex.origin);
  v.record("normal", vertex.normal);
  v.elements("uvs", vertex.uvs, vertex.num_uvs);
}

// Vertices (u16 id, SWVertex) follow the count only for vertex type 1; other types hold none.
template <class V, FieldsOf<CVertexArray> R>
void fields(V& v, R& array) {
  v.scalar("vertex_type", array.vertex_type);
  v.count("num_vertices", array.vertices, kU32Count);
  v.stored_if(array.vertex_type == kVertexTypeWithVertices,
              [&] { v.elements("vertices", array.vertices); });
}

template <class V, FieldsOf<Polygon> R>
void fields(V& v, R& polygon) {
  v.scalar("num_vertices", polygon.num_vertices);
  v.scalar("stippling", polygon.stippling);
  v.scalar("sides_type", polygon.sides_type);
  v.scalar("pos_surface", polygon.pos_surface);
  v.scalar("neg_surface", polygon.neg_surface);
  v.elements("vertex_ids", polygon.vertex_ids, polygon.num_vertices);
  v.stored_if(polygon.has_pos_uv_indices(),
              [&] { v.elements("pos_uv_indices", polygon.pos_uv_indices, polygon.num_vertices); });
  v.stored_if(polygon.has_neg_uv_indices(),
              [&] { v.elements("neg_uv_indices", polygon.neg_uv_indices, polygon.num_vertices); });
}

// Each polygon section is a packed count, the (u16 id, Polygon) entries, then its tree, which
// is stored even when the count is 0.
template <class V, FieldsOf<GfxObj> R>
void fields(V& v, R& object) {
  v.file_id("id", object.id);
  v.scalar("flags", object.flags);
  v.file_ids("surfaces", object.surfaces, kPackedCount);
  v.record("vertex_array", object.vertex_array);
  v.stored_if((object.flags & kGfxHasPhysics) != 0, [&] {
    v.list("physics_polygons", object.physics_polygons, kPackedCount);
    v.tree("physics_bsp", object.physics_bsp, BspTreeKind::Physics);
  });
  v.record("sort_center", object.sort_center);
  v.stored_if((object.flags & kGfxHasDrawing) != 0, [&] {
    v.list("drawing_polygons", object.drawing_polygons, kPackedCount);
    v.tree("drawing_bsp", object.drawing_bsp, BspTreeKind::Drawing);
  });
  v.stored_if((object.flags & kGfxHasDegradeId) != 0,
              [&] { v.optional_file_id("degrade_id", object.degrade_id); });
}

}  // namespace ostrevane::formats
