// Which landblocks a bake covers: a rectangle of landblock ids, the determinism tool's ring, or
// every landblock of the cell archive that has terrain.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "dat/dat_database.h"

namespace ostrevane::area {

// The landblocks whose x index (the id's high byte) lies in [first.x, last.x] and whose y index
// (the low byte) lies in [first.y, last.y].
struct Rectangle {
  std::uint16_t first = 0;
  std::uint16_t last = 0;

  // The landblocks along x (the ids' high byte) and along y (the low byte), both ends included.
  constexpr unsigned width() const noexcept { return (last >> 8u) - (first >> 8u) + 1u; }
  constexpr unsigned height() const noexcept { return (last & 0xFFu) - (first & 0xFFu) + 1u; }

  friend bool operator==(const Rectangle&, const Rectangle&) = default;
};

// The ring of the determinism tool: the 13 × 13 landblocks centred on 0xA9B4, x index 0xA3 to
// 0xAF and y index 0xAE to 0xBA. Every command's area when none is given.
inline constexpr Rectangle kRing{0xA3AE, 0xAFBA};

// "FIRST:LAST", each a landblock id in hexadecimal with or without a 0x prefix (0xA3AE:0xAFBA).
// Fails with one line saying what is wrong: not of that form, an id beyond 0xFFFF, or a first
// corner past the last on either axis.
[[nodiscard]] std::expected<Rectangle, std::string> parse_area(std::string_view text);

// The rectangle's ids in id order: x major, y minor.
std::vector<std::uint16_t> landblock_ids(const Rectangle& rectangle);

// Every landblock for which `cell` holds a terrain record (file 0xXXYYFFFF), in id order.
std::vector<std::uint16_t> landblocks_with_terrain(const dat::DatDatabase& cell);

}  // namespace ostrevane::area
