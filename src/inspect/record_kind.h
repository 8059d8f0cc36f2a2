// The kinds of record that can be shown, their names, and the kind an id implies.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ostrevane::inspect {

enum class RecordKind {
  kRegion,         // "region": 0x13000000
  kScene,          // "scene": 0x12xxxxxx
  kSetupModel,     // "setup": 0x02xxxxxx
  kGfxObj,         // "gfx": 0x01xxxxxx
  kCellLandblock,  // "landblock": 0xXXYYFFFF
  kLandblockInfo,  // "landblock-info": 0xXXYYFFFE
};

// Every kind, in the order above.
std::span<const RecordKind> all_record_kinds() noexcept;

// The kind's name as --as takes it.
std::string_view record_kind_name(RecordKind kind) noexcept;

// The ids that imply the kind, as a pattern: "0x12xxxxxx", "0xXXYYFFFF".
std::string_view record_kind_ids(RecordKind kind) noexcept;

// The kind of that name; nothing for any other text.
std::optional<RecordKind> record_kind_from_name(std::string_view name) noexcept;

// The kind an id implies. 0x13000000 is the region; then the low 16 bits decide, since every
// landblock x has ids of those forms (0xFFFF landblock, 0xFFFE landblock info), so 0x0100FFFF is
// a landblock; then the top byte (0x12 scene, 0x02 setup model, 0x01 graphics object). Nothing
// for any other id: the archive does not mark a record's kind, and the other kinds have no
// shape of their own.
std::optional<RecordKind> record_kind_of_id(std::uint32_t id) noexcept;

// Every kind with the ids that imply it, as the tools list them: "region (0x13000000), scene
// (0x12xxxxxx), ... and landblock-info (0xXXYYFFFE)".
std::string known_kinds_text();

}  // namespace ostrevane::inspect
