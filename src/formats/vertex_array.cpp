/*
 * Reads vertex data. SWVertex reads its fixed fields and then as many UV pairs as its own num_uvs
 * says. CVertexArray is read by the generic field-list reader from its list in gfx_obj_fields.h.
 */
#include "formats/vertex_array.h"

#include "dat/try.h"
#include "formats/geometry.h"
#include "formats/gfx_obj_fields.h"
#include "formats/internal/field_list_reader.h"

namespace ostrevane::formats {

namespace {

// Each UV is two f32s, 8 bytes, the 8 · num_uvs term of a vertex's size.
constexpr std::size_t kUvSize = 2 * sizeof(float);

[[nodiscard]] std::expected<std::vector<Vec2Duv>, ParseError> read_uv_list(ByteCursor& cursor,
                                                                           std::uint16_t count) {
  std::vector<Vec2Duv> uvs;
  // The reservation goes through cursor.reservable with the element size rather than the raw
  // count. The loop decides how many entries are read and fails at the first short UV.
  uvs.reserve(cursor.reservable(count, kUvSize));
  for (std::uint16_t i = 0; i < count; ++i) {
    OSTREVANE_TRY(const Vec2Duv uv, Vec2Duv::unpack(cursor));
    uvs.push_back(uv);
  }
  return uvs;
}

}  // namespace

std::expected<SWVertex, ParseError> SWVertex::unpack(ByteCursor& cursor) {
  FieldReader fields(cursor, "SWVertex", kGraphicsSource);
  SWVertex vertex;
  OSTREVANE_TRY(vertex.num_uvs, fields.read("num_uvs", num_uvs_line, read_u16));
  OSTREVANE_TRY(vertex.origin, fields.read("origin", origin_line, read_vector3));
  OSTREVANE_TRY(vertex.normal, fields.read("normal", normal_line, read_vector3));
  // The lambda captures the num_uvs read just above, so uvs must be read after it. With num_uvs 0
  // the list is empty and no bytes are read.
  const auto read_uvs = [count = vertex.num_uvs](ByteCursor& c) { return read_uv_list(c, count); };
  OSTREVANE_TRY(vertex.uvs, fields.read("uvs", uvs_line, read_uvs));
  return vertex;
}

// Read as the list in gfx_obj_fields.h says.
std::expected<CVertexArray, ParseError> CVertexArray::unpack(ByteCursor& cursor) {
  return read_by_fields<CVertexArray>(cursor);
}

}  // namespace ostrevane::formats
