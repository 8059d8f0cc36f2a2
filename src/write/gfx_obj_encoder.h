// The graphics object file, and through encode() (record_encoder.h) the object, its vertex
// array, vertices and polygons, written as their field lists say (formats/gfx_obj_fields.h).
// Keyed maps are written sorted by key, so equal records give equal bytes.
//
// Counts that a record keeps beside its lists must agree with them (checked by assertions): an
// SWVertex's `num_uvs` with `uvs`, a Polygon's `num_vertices` with each list its `stippling` and
// `sides_type` call for. A vertex array of another type than 1 counts its vertices but holds
// none on disk, as the reader would skip them. A GfxObj must hold the tree of each section its
// `flags` announce; a missing one is written as an empty leaf.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/gfx_obj.h"
#include "formats/gfx_obj_fields.h"
#include "write/bsp_encoder.h"
#include "write/record_encoder.h"

namespace ostrevane::write {

inline std::vector<std::uint8_t> encode_gfx_obj(const formats::GfxObj& object) {
  return encode_file(object);
}

}  // namespace ostrevane::write
