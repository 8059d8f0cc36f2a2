/*
 * Checks how record_kind_of_id maps an id to a RecordKind, and the kind names. The cases show low
 * 16 bits of 0xFFFF giving a cell landblock and 0xFFFE giving landblock info, whatever the top
 * byte. Otherwise the top byte chooses: region only for the exact id 0x13000000, then scene, setup
 * model and gfx object. Every name must read back through record_kind_from_name, which matches
 * case, separator and spacing exactly.
 */
#include "inspect/record_kind.h"

#include <gtest/gtest.h>

namespace ostrevane::inspect {
namespace {

TEST(RecordKind, KindOfId) {
  const struct {
    std::uint32_t id;
    std::optional<RecordKind> kind;
  } cases[] = {
      {0x13000000, RecordKind::kRegion},
      {0x13000001, std::nullopt},  // only the one region id
      {0x12000001, RecordKind::kScene},
      {0x02000001, RecordKind::kSetupModel},
      {0x01000001, RecordKind::kGfxObj},
      {0xA9B4FFFF, RecordKind::kCellLandblock},
      {0xA9B4FFFE, RecordKind::kLandblockInfo},
      {0xA9B4FFFD, std::nullopt},
      // The low 16 bits come before the top byte.
      {0x0100FFFF, RecordKind::kCellLandblock},
      {0x0200FFFE, RecordKind::kLandblockInfo},
      {0x1200FFFF, RecordKind::kCellLandblock},
      {0x1300FFFF, RecordKind::kCellLandblock},
      {0x0A0B0C0D, std::nullopt},
      {0x00000000, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(record_kind_of_id(c.id), c.kind) << std::hex << c.id;
  }
}

TEST(RecordKind, NamesReadBack) {
  for (const RecordKind kind : all_record_kinds()) {
    EXPECT_EQ(record_kind_from_name(record_kind_name(kind)), kind) << record_kind_name(kind);
  }
  EXPECT_EQ(all_record_kinds().size(), 6u);
  EXPECT_EQ(record_kind_name(RecordKind::kLandblockInfo), "landblock-info");
  // A wrong case, an underscore, a missing hyphen, a trailing space and the empty string are all
  // rejected.
  for (const char* unknown : {"", "Region", "gfxobj", "landblock_info", "region "}) {
    EXPECT_FALSE(record_kind_from_name(unknown)) << unknown;
  }
}

}  // namespace
}  // namespace ostrevane::inspect
