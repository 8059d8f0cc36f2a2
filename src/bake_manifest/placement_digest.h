// A digest of placements' exact values: every field's bits, not its six-decimal text, so that
// two bakes whose lines are equal but whose values drift in the last bits tell apart.
#pragma once

#include <span>

#include "digest/sha256.h"
#include "scenery/bake_landblock.h"

namespace ostrevane::bake_manifest {

// SHA-256 over 48 bytes per placement in order: obj_id, x, y, z, qw, qx, qy, qz, scale,
// source_cell_x, source_cell_y, source_obj_idx, each as its 32 bits little-endian. A float keeps
// its sign of zero; every NaN counts as the one quiet NaN 0x7FC00000, its payload carrying no
// value.
digest::Sha256Digest placement_bits_digest(std::span<const scenery::Placement> placements);

}  // namespace ostrevane::bake_manifest
