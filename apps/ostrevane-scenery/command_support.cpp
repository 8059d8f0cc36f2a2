#include "ostrevane-scenery/command_support.h"

#include "area/area.h"
#include "dat/text_decode.h"
#include "dat/try.h"
#include "platform/paths.h"

namespace ostrevane::scenery_tool {

std::expected<bake::OpenWorld, error_chain::ErrorChain> open_world(const ArchiveOptions& archives,
                                                                   const Context& context) {
  OSTREVANE_TRY(std::string portal,
                bake::choose_archive(archives.portal, context.environment.portal_dat,
                                     bake::kPortalFileName, context.locations));
  OSTREVANE_TRY(std::string cell, bake::choose_archive(archives.cell, context.environment.cell_dat,
                                                       bake::kCellFileName, context.locations));
  return bake::open_world(std::move(portal), std::move(cell));
}

std::vector<std::uint16_t> area_ids(const AreaOptions& area, const dat::DatDatabase& cell) {
  if (area.all) return area::landblocks_with_terrain(cell);
  if (area.rectangle) return area::landblock_ids(*area.rectangle);
  return area::landblock_ids(area::kRing);
}

std::expected<void, error_chain::ErrorChain> create_out_dir(const std::string& path) {
  if (auto created = platform::create_directories(path); !created) {
    return std::unexpected(error_chain::ErrorChain::from(created.error())
                               .context("create directory " + dat::lossy_utf8(path)));
  }
  return {};
}

}  // namespace ostrevane::scenery_tool
