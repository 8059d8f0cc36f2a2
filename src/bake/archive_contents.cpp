/*
 * Describes what an archive holds by counting its entries per record kind, and checks that a cell
 * archive has terrain for some landblock of the area. describe_contents classifies each entry with
 * record_kind_of_id and tallies it in a vector indexed by the kind's position in all_record_kinds,
 * plus one last slot. check_cell_archive returns at the first area id that has a terrain record.
 * Only when none does it walk the whole archive to build its message, reusing describe_contents
 * when the archive has no terrain at all.
 */
#include "bake/archive_contents.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "dat/text_decode.h"
#include "inspect/record_kind.h"

namespace ostrevane::bake {

namespace {

// "1 record", "2 records": a count and its noun.
std::string counted(std::size_t count, std::string_view noun) {
  std::string text = std::to_string(count);
  text.append(" ").append(noun);
  // The plural is made by appending 's', so the nouns must take a plain s plural. A count of 0
  // gives "0 records".
  if (count != 1) text += 's';
  return text;
}

bool is_terrain(std::uint32_t id) { return (id & 0xFFFFu) == 0xFFFFu; }

}  // namespace

std::string describe_contents(const dat::DatDatabase& archive) {
  const std::span<const dat::DatFileEntry> entries = archive.entries();
  if (entries.empty()) return "it holds no records";
  const std::span<const inspect::RecordKind> kinds = inspect::all_record_kinds();
  // One count per kind, in the order of kinds, then one of the records of no known kind.
  std::vector<std::size_t> counts(kinds.size() + 1);
  for (const dat::DatFileEntry& entry : entries) {
    const auto kind = inspect::record_kind_of_id(entry.id);
    // A kind absent from `kinds`, or no kind at all, lands at kinds.end(), whose index
    // kinds.size() is the last slot.
    const auto at = kind ? std::ranges::find(kinds, *kind) : kinds.end();
    ++counts[static_cast<std::size_t>(at - kinds.begin())];
  }
  std::string text = "it holds " + counted(entries.size(), "record") + ":";
  // The first item follows the colon after a space, and later ones follow ", ". Two records of
  // kind K and one unknown give "it holds 3 records: 2 K, 1 of no known kind".
  const char* separator = " ";
  for (std::size_t i = 0; i <= kinds.size(); ++i) {
    if (counts[i] == 0) continue;
    text.append(separator).append(std::to_string(counts[i])).append(" ");
    if (i < kinds.size()) {
      text.append(inspect::record_kind_name(kinds[i]));
    } else {
      text.append("of no known kind");
    }
    separator = ", ";
  }
  return text;
}

std::expected<void, error_chain::ErrorChain> check_cell_archive(
    const dat::DatDatabase& cell, std::string_view cell_path, std::span<const std::uint16_t> ids) {
  for (const std::uint16_t id : ids) {
    // The id goes into the high half with the low half all ones, so 0xA9B4 looks up 0xA9B4FFFF.
    if (cell.find((std::uint32_t{id} << 16) | 0xFFFFu) != nullptr) return {};
  }
  std::string text = "no landblock of the area has a terrain record in the cell archive " +
                     dat::lossy_utf8(cell_path) + ": ";
  std::size_t terrain = 0;
  bool portal_records = false;
  for (const dat::DatFileEntry& entry : cell.entries()) {
    if (is_terrain(entry.id)) ++terrain;
    const auto kind = inspect::record_kind_of_id(entry.id);
    // Any entry of a known kind other than cell landblock or landblock info marks the archive as
    // holding portal records. Entries of no known kind never do.
    portal_records = portal_records || (kind && *kind != inspect::RecordKind::kCellLandblock &&
                                        *kind != inspect::RecordKind::kLandblockInfo);
  }
  // Terrain outside the area suggests the right archive with the wrong area, so the records are
  // not listed by kind.
  if (terrain > 0) {
    text += "it holds " + counted(terrain, "landblock terrain record") + ", none in the area";
  } else {
    text += "it holds no landblock terrain records; " + describe_contents(cell);
    if (portal_records) text += ": is it the portal archive?";
  }
  return std::unexpected(error_chain::ErrorChain(std::move(text)));
}

}  // namespace ostrevane::bake
