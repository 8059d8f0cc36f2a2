/*
 * Packs each placement into a 48-byte little-endian record, up to 256 records per stack buffer.
 * The filled part of each buffer is hashed in turn, so the digest depends only on the values and
 * their order.
 */
#include "bake_manifest/placement_digest.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace ostrevane::bake_manifest {

namespace {

constexpr std::size_t kPlacementBytes = 48;
constexpr std::uint32_t kQuietNaN = 0x7FC00000;

void put(std::uint8_t*& out, std::uint32_t value) {
  // memcpy writes native byte order, so a big-endian build fails to compile instead of hashing
  // other bytes.
  static_assert(std::endian::native == std::endian::little);
  std::memcpy(out, &value, sizeof value);
  out += sizeof value;
}

void put(std::uint8_t*& out, float value) {
  // Every NaN, whatever its sign or payload, becomes one bit pattern.
  put(out, std::isnan(value) ? kQuietNaN : std::bit_cast<std::uint32_t>(value));
}

}  // namespace

digest::Sha256Digest placement_bits_digest(std::span<const scenery::Placement> placements) {
  digest::Sha256 hash;
  // In blocks, so that a landblock of any size hashes without an allocation.
  constexpr std::size_t kBlock = 256;
  std::uint8_t buffer[kBlock * kPlacementBytes];
  while (!placements.empty()) {
    const std::size_t n = std::min(kBlock, placements.size());
    std::uint8_t* out = buffer;
    for (const scenery::Placement& p : placements.first(n)) {
      put(out, p.obj_id);
      for (const float value : {p.x, p.y, p.z, p.qw, p.qx, p.qy, p.qz, p.scale}) put(out, value);
      put(out, p.source_cell_x);
      put(out, p.source_cell_y);
      put(out, p.source_obj_idx);
    }
    hash.update(std::span<const std::uint8_t>(buffer, n * kPlacementBytes));
    placements = placements.subspan(n);
  }
  return hash.finish();
}

}  // namespace ostrevane::bake_manifest
