/*
 * Parses an area argument into a rectangle of landblock ids, expands a rectangle into its ids, and
 * lists the landblocks for which a cell archive holds terrain. parse_area splits the text at its
 * first colon and hands each side to parse_id, which accepts hexadecimal with an optional 0x
 * prefix. It rejects a sign, stray characters or a value above 0xFFFF. The two corners are then
 * compared on each axis separately, with x in the high byte and y in the low byte.
 */
#include "area/area.h"

#include <charconv>

namespace ostrevane::area {

namespace {

std::string in_quotes(std::string_view text) {
  std::string quoted = "'";
  quoted.append(text).append("'");
  return quoted;
}

// A landblock id in hexadecimal, 0x optional; nothing when it is not one.
[[nodiscard]] std::expected<std::uint16_t, std::string> parse_id(std::string_view text) {
  const std::string shown = in_quotes(text);
  // The prefix is removed here because std::from_chars in base 16 does not accept "0x" itself.
  // Plain "0x" leaves empty text and fails the test below.
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (text.empty() || end != text.data() + text.size() || text.front() == '+' ||
      text.front() == '-') {
    return std::unexpected(shown + " is not a landblock id in hexadecimal");
  }
  // Form errors are reported before range errors. "1FFFF" fits in 64 bits and fails on the value
  // test, while more than 16 digits overflow 64 bits and fail on the errc test.
  if (error == std::errc::result_out_of_range || value > 0xFFFF) {
    return std::unexpected("landblock id " + shown + " is out of range (0x0000 to 0xFFFF)");
  }
  return static_cast<std::uint16_t>(value);
}

}  // namespace

std::expected<Rectangle, std::string> parse_area(std::string_view text) {
  // A second colon stays in LAST and fails there as a non-hexadecimal character.
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    return std::unexpected(in_quotes(text) + " is not of the form FIRST:LAST");
  }
  const auto first = parse_id(text.substr(0, colon));
  if (!first) return std::unexpected(first.error());
  const auto last = parse_id(text.substr(colon + 1));
  if (!last) return std::unexpected(last.error());
  // "A3AE:AFBA" passes because A3 ≤ AF and AE ≤ BA. "A3BA:AFAE" fails on y even though 0xA3BA <
  // 0xAFAE as numbers.
  if ((*first >> 8) > (*last >> 8) || (*first & 0xFF) > (*last & 0xFF)) {
    return std::unexpected("the first corner of " + in_quotes(text) +
                           " lies past the last (x and y of FIRST must not exceed LAST's)");
  }
  return Rectangle{*first, *last};
}

std::vector<std::uint16_t> landblock_ids(const Rectangle& rectangle) {
  std::vector<std::uint16_t> ids;
  const unsigned x0 = rectangle.first >> 8;
  const unsigned x1 = rectangle.last >> 8;
  const unsigned y0 = rectangle.first & 0xFF;
  const unsigned y1 = rectangle.last & 0xFF;
  // This assumes each corner is ordered per axis, as parse_area ensures. For example, kRing
  // reserves 13 × 13 = 169 ids.
  ids.reserve((x1 - x0 + 1) * (y1 - y0 + 1));
  for (unsigned x = x0; x <= x1; ++x) {
    // The counters are unsigned rather than 8-bit so that x <= x1 still terminates when x1 is
    // 0xFF.
    for (unsigned y = y0; y <= y1; ++y) ids.push_back(static_cast<std::uint16_t>(x << 8 | y));
  }
  return ids;
}

std::vector<std::uint16_t> landblocks_with_terrain(const dat::DatDatabase& cell) {
  std::vector<std::uint16_t> ids;
  for (const dat::DatFileEntry& entry : cell.entries()) {
    // Terrain records have all 16 low bits set, and the landblock id is the high half. Ids come
    // out in the order entries() yields them.
    if ((entry.id & 0xFFFF) == 0xFFFF) ids.push_back(static_cast<std::uint16_t>(entry.id >> 16));
  }
  return ids;
}

}  // namespace ostrevane::area
