// What stands on a landblock besides its terrain (cell-archive file 0xXXYYFFFE): static
// objects, buildings with their portals and an optional restriction table. Every record is read
// field by field (source crates/ostrevane-dat/src/landblock): a failure carries the frame of
// every level it passed, innermost first, and leaves the cursor at the failed record's start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <unordered_map>
#include <vector>

#include "formats/frame.h"
#include "formats/record_reading.h"

namespace ostrevane::formats {

// A static object: its model and where it stands. 32 bytes.
struct Stab {
  std::uint32_t id = 0;
  OSTREVANE_FIELD_LINE(id, 22);
  Frame frame;
  OSTREVANE_FIELD_LINE(frame, 24);

  static constexpr std::size_t kSize = 32;

  [[nodiscard]] static std::expected<Stab, ParseError> unpack(ByteCursor& cursor);

  friend bool operator==(const Stab&, const Stab&) = default;
};

// A portal of a building: 8 bytes, 2 per stab, and 2 skipped bytes after an odd stab list so
// that the entry ends on a multiple of 4 of its start. The skipped bytes are never read.
struct PortalInternal {
  std::uint16_t flags = 0;
  OSTREVANE_FIELD_LINE(flags, 37);
  std::uint16_t other_cell_id = 0;
  OSTREVANE_FIELD_LINE(other_cell_id, 39);
  std::uint16_t other_portal_id = 0;
  OSTREVANE_FIELD_LINE(other_portal_id, 41);
  OSTREVANE_FIELD_LINE(num_stabs, 42);  // u16: the length of stab_list
  std::vector<std::uint16_t> stab_list;
  OSTREVANE_FIELD_LINE(stab_list, 44);

  static constexpr std::size_t kMinSize = 8;

  [[nodiscard]] static std::expected<PortalInternal, ParseError> unpack(ByteCursor& cursor);

  friend bool operator==(const PortalInternal&, const PortalInternal&) = default;
};

// A building: its model (a setup model or graphics object of the portal archive), where it
// stands and its portals. 40 bytes plus the portals.
struct BuildInfo {
  std::uint32_t model_id = 0;
  OSTREVANE_FIELD_LINE(model_id, 57);
  Frame frame;
  OSTREVANE_FIELD_LINE(frame, 59);
  std::uint32_t num_leaves = 0;
  OSTREVANE_FIELD_LINE(num_leaves, 61);
  OSTREVANE_FIELD_LINE(num_portals, 62);  // u32: the length of portals
  std::vector<PortalInternal> portals;
  OSTREVANE_FIELD_LINE(portals, 64);

  static constexpr std::size_t kMinSize = 40;

  [[nodiscard]] static std::expected<BuildInfo, ParseError> unpack(ByteCursor& cursor);

  friend bool operator==(const BuildInfo&, const BuildInfo&) = default;
};

// A u16 count, a discarded u16 bucket size, then count (key, value) pairs of u32; when a key
// repeats the later pair wins.
struct RestrictionTable {
  OSTREVANE_FIELD_LINE(count, 76);         // u16: the number of pairs
  OSTREVANE_FIELD_LINE(_bucket_size, 77);  // u16: read and discarded
  std::unordered_map<std::uint32_t, std::uint32_t> tables;
  OSTREVANE_FIELD_LINE(tables, 79);

  [[nodiscard]] static std::expected<RestrictionTable, ParseError> unpack(ByteCursor& cursor);

  friend bool operator==(const RestrictionTable&, const RestrictionTable&) = default;
};

struct LandblockInfo {
  // Bit of pack_mask: a restriction table follows the buildings.
  static constexpr std::uint16_t kRestrictionTableBit = 0x1;

  std::uint32_t id = 0;
  OSTREVANE_FIELD_LINE(id, 91);
  std::uint32_t num_cells = 0;
  OSTREVANE_FIELD_LINE(num_cells, 93);
  OSTREVANE_FIELD_LINE(num_objects, 94);  // u32: the length of objects
  std::vector<Stab> objects;
  OSTREVANE_FIELD_LINE(objects, 96);
  OSTREVANE_FIELD_LINE(num_buildings, 97);  // u16, before pack_mask: the length of buildings
  std::vector<BuildInfo> buildings;
  OSTREVANE_FIELD_LINE(buildings, 99);
  std::uint16_t pack_mask = 0;
  OSTREVANE_FIELD_LINE(pack_mask, 101);
  std::optional<RestrictionTable> restriction_tables;
  OSTREVANE_FIELD_LINE(restriction_tables, 103);

  // Reads id, num_cells, num_objects, the objects, num_buildings, pack_mask, the buildings and,
  // when pack_mask has bit 0, the restriction table. Counts are trusted: one larger than the
  // data ends in "failed to fill whole buffer". Bytes after the last field are ignored.
  [[nodiscard]] static std::expected<LandblockInfo, ParseError> unpack(ByteCursor& cursor);

  friend bool operator==(const LandblockInfo&, const LandblockInfo&) = default;
};

}  // namespace ostrevane::formats
