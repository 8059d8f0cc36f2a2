/*
 * Holds the steps the subcommands share. Each archive path is chosen from the command line, then
 * the environment variable, then the built-in locations; the paths are announced on standard error
 * and the world is opened. The area's landblock ids are worked out and checked against the cell
 * archive, and output directories are created, with every failure wrapped in an ErrorChain that
 * names its path.
 */
#include "ostrevane-scenery/command_support.h"

#include "area/area.h"
#include "bake/archive_contents.h"
#include "dat/text_decode.h"
#include "dat/try.h"
#include "platform/paths.h"

namespace ostrevane::scenery_tool {

std::expected<bake::OpenWorld, error_chain::ErrorChain> open_world(const ArchiveOptions& archives,
                                                                   const Context& context) {
  // The portal is resolved before the cell. If the portal fails, the cell is never looked up.
  OSTREVANE_TRY(
      std::string portal,
      bake::choose_archive(archives.portal, context.environment.portal_dat, "OSTREVANE_PORTAL_DAT",
                           bake::kPortalFileName, context.locations));
  OSTREVANE_TRY(std::string cell,
                bake::choose_archive(archives.cell, context.environment.cell_dat,
                                     "OSTREVANE_CELL_DAT", bake::kCellFileName, context.locations));
  // lossy_utf8 lets a path that is not valid UTF-8 still be printed.
  print("ostrevane-scenery: portal=" + dat::lossy_utf8(portal) + " cell=" + dat::lossy_utf8(cell) +
        "\n");
  return bake::open_named_world(std::move(portal), std::move(cell));
}

std::expected<std::vector<std::uint16_t>, error_chain::ErrorChain> area_ids(
    const AreaOptions& area, const bake::OpenWorld& world) {
  std::vector<std::uint16_t> ids;
  // --all takes its ids from the cell archive's terrain records. Otherwise the ids come from the
  // rectangle, or from kRing when none was given.
  if (area.all) {
    ids = area::landblocks_with_terrain(world.cell);
  } else {
    ids = area::landblock_ids(area.rectangle ? *area.rectangle : area::kRing);
  }
  // Every set of ids is checked against the cell archive, including the one derived from the
  // archive itself.
  OSTREVANE_TRY_VOID(bake::check_cell_archive(world.cell, world.cell_path, ids));
  return ids;
}

std::expected<void, error_chain::ErrorChain> create_out_dir(const std::string& path) {
  if (auto created = platform::create_directories(path); !created) {
    return std::unexpected(error_chain::ErrorChain::from(created.error())
                               .context("create directory " + dat::lossy_utf8(path)));
  }
  return {};
}

}  // namespace ostrevane::scenery_tool
