/*
 * Maps record kinds to the names the tools accept and to the id patterns that imply them, and maps
 * back again. A name is found by scanning the fixed kind list and comparing names. An id is
 * classified by testing the exact region id, then the low 16 bits, then the top byte.
 * known_kinds_text joins every name and pattern into one sentence for messages.
 */
#include "inspect/record_kind.h"

#include <array>

namespace ostrevane::inspect {

namespace {

// This order is the one all_record_kinds returns, the one name lookup scans and the one
// known_kinds_text lists.
constexpr std::array kKinds = {RecordKind::kRegion,        RecordKind::kScene,
                               RecordKind::kSetupModel,    RecordKind::kGfxObj,
                               RecordKind::kCellLandblock, RecordKind::kLandblockInfo};

constexpr std::uint32_t kRegionId = 0x13000000;

}  // namespace

std::span<const RecordKind> all_record_kinds() noexcept { return kKinds; }

std::string_view record_kind_name(RecordKind kind) noexcept {
  switch (kind) {
    case RecordKind::kRegion: return "region";
    case RecordKind::kScene: return "scene";
    case RecordKind::kSetupModel: return "setup";
    case RecordKind::kGfxObj: return "gfx";
    case RecordKind::kCellLandblock: return "landblock";
    case RecordKind::kLandblockInfo: return "landblock-info";
  }
  // Reached only for a value outside the enumerators.
  return "";
}

std::string_view record_kind_ids(RecordKind kind) noexcept {
  switch (kind) {
    case RecordKind::kRegion: return "0x13000000";
    case RecordKind::kScene: return "0x12xxxxxx";
    case RecordKind::kSetupModel: return "0x02xxxxxx";
    case RecordKind::kGfxObj: return "0x01xxxxxx";
    case RecordKind::kCellLandblock: return "0xXXYYFFFF";
    case RecordKind::kLandblockInfo: return "0xXXYYFFFE";
  }
  // Reached only for a value outside the enumerators.
  return "";
}

std::optional<RecordKind> record_kind_from_name(std::string_view name) noexcept {
  for (const RecordKind kind : kKinds) {
    if (record_kind_name(kind) == name) return kind;
  }
  return std::nullopt;
}

std::optional<RecordKind> record_kind_of_id(std::uint32_t id) noexcept {
  // The exact region id needs its own test: its top byte 0x13 and its low bits 0x0000 match none
  // of the cases below.
  if (id == kRegionId) return RecordKind::kRegion;
  // The low bits are tested before the top byte, so 0x12FFFFFE is landblock info, not a scene.
  switch (id & 0xFFFF) {
    case 0xFFFF: return RecordKind::kCellLandblock;
    case 0xFFFE: return RecordKind::kLandblockInfo;
  }
  switch (id >> 24) {
    case 0x12: return RecordKind::kScene;
    case 0x02: return RecordKind::kSetupModel;
    case 0x01: return RecordKind::kGfxObj;
  }
  return std::nullopt;
}

std::string known_kinds_text() {
  std::string text;
  const auto kinds = all_record_kinds();
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    // With six kinds, items 2 to 5 are preceded by ", " and the sixth by " and ". A list of one
    // kind gets no separator.
    if (i > 0) text += i + 1 == kinds.size() ? " and " : ", ";
    text.append(record_kind_name(kinds[i])).append(" (");
    text.append(record_kind_ids(kinds[i])).append(")");
  }
  return text;
}

}  // namespace ostrevane::inspect
