/*
 * Reads a graphics object record in file order: id, flags, surface list, vertex array, an optional
 * physics polygon set with its tree, the sort centre, an optional drawing set with its tree, and
 * an optional degrade id. Bits of flags decide which optional parts are present. Each read goes
 * through OSTREVANE_TRY, so the first failure is returned at once and no later field is read.
 */
#include "formats/gfx_obj.h"

#include "dat/try.h"
#include "formats/geometry.h"
#include "formats/record_reading.h"

namespace ostrevane::formats {

namespace {

// A packed count, then (u16 id, Polygon) entries; a later id replaces an earlier one.
[[nodiscard]] std::expected<void, ParseError> read_polygons(
    ByteCursor& cursor, std::unordered_map<std::uint16_t, Polygon>& map) {
  OSTREVANE_TRY(const std::uint32_t count, read_compressed_u32(cursor));
  for (std::uint32_t i = 0; i < count; ++i) {
    OSTREVANE_TRY(const std::uint16_t polygon_id, cursor.read_u16());
    OSTREVANE_TRY(Polygon polygon, Polygon::unpack(cursor));
    map.insert_or_assign(polygon_id, std::move(polygon));
  }
  return {};
}

}  // namespace

std::expected<GfxObj, ParseError> GfxObj::unpack(ByteCursor& cursor) {
  GfxObj object;
  OSTREVANE_TRY(object.id, cursor.read_u32());
  OSTREVANE_TRY(object.flags, cursor.read_u32());
  OSTREVANE_TRY(object.surfaces, read_smart_vec(cursor));
  OSTREVANE_TRY(object.vertex_array, CVertexArray::unpack(cursor));

  // Order follows the file: the physics section comes before sort_center, which is read whether or
  // not any flag is set, and the drawing section follows it.
  if ((object.flags & kGfxHasPhysics) != 0) {
    OSTREVANE_TRY_VOID(read_polygons(cursor, object.physics_polygons));
    OSTREVANE_TRY(object.physics_bsp, BspNode::read(cursor, BspTreeKind::Physics));
  }
  OSTREVANE_TRY(object.sort_center, read_vector3(cursor));
  if ((object.flags & kGfxHasDrawing) != 0) {
    OSTREVANE_TRY_VOID(read_polygons(cursor, object.drawing_polygons));
    OSTREVANE_TRY(object.drawing_bsp, BspNode::read(cursor, BspTreeKind::Drawing));
  }
  // Only bit 0x8 adds the trailing u32; bit 0x4 is passed over without any read.
  if ((object.flags & kGfxHasDegradeId) != 0) {
    OSTREVANE_TRY(object.degrade_id, cursor.read_u32());
  }
  return object;
}

}  // namespace ostrevane::formats
