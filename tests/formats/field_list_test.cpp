#include <gtest/gtest.h>

#include <cstddef>

#include "formats/gfx_obj_fields.h"
#include "formats/internal/field_list_reader.h"
#include "formats/landblock_fields.h"
#include "formats/region_fields.h"
#include "formats/scene_fields.h"
#include "formats/setup_model_fields.h"

namespace ostrevane::formats {
namespace {

// The fixed part of each field list adds up to the size its record states: the whole record's
// where it has no lists, its smallest where it has. The same sums bound the room a list reader
// reserves from a stored count.
TEST(FieldList, FixedFieldsAddUpToTheStatedSizes) {
  const struct {
    const char* record;
    std::size_t listed;
    std::size_t stated;
  } cases[] = {
      {"ObjectDesc", min_stored_bytes<ObjectDesc>(), ObjectDesc::kSize},
      {"Scene", min_stored_bytes<Scene>(), 8},
      {"CellLandblock", min_stored_bytes<CellLandblock>(), CellLandblock::kSize},
      {"Stab", min_stored_bytes<Stab>(), Stab::kSize},
      {"PortalInternal", min_stored_bytes<PortalInternal>(), PortalInternal::kMinSize},
      {"BuildInfo", min_stored_bytes<BuildInfo>(), BuildInfo::kMinSize},
      {"LandblockInfo", min_stored_bytes<LandblockInfo>(), 16},
      {"CylSphere", min_stored_bytes<CylSphere>(), CylSphere::kSize},
      {"LightInfo", min_stored_bytes<LightInfo>(), LightInfo::kSize},
      {"LocationType", min_stored_bytes<LocationType>(), LocationType::kSize},
      {"SetupModel", min_stored_bytes<SetupModel>(), SetupModel::kMinSize},
      {"GfxObj", min_stored_bytes<GfxObj>(), GfxObj::kMinSize},
      // word, the name's length, the counts of entries and sky_times
      {"DayGroup", min_stored_bytes<DayGroup>(), 4 + 2 + 4 + 4},
      // the name's length, terrain_word, the count of scene_type_indices
      {"TerrainType", min_stored_bytes<TerrainType>(), 2 + 4 + 4},
      {"SkyTimeOfDay", min_stored_bytes<SkyTimeOfDay>(), 11 * 4 + 4},
  };
  for (const auto& c : cases) EXPECT_EQ(c.listed, c.stated) << c.record;
}

}  // namespace
}  // namespace ostrevane::formats
