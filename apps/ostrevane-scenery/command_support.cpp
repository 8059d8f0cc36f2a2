#include "ostrevane-scenery/command_support.h"

#include <cstdio>

#include "area/area.h"
#include "bake/landblock_file.h"
#include "bake/ring_bake.h"
#include "dat/text_decode.h"
#include "dat/try.h"
#include "platform/paths.h"

namespace ostrevane::scenery_tool {

void print(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

std::expected<bake::OpenWorld, tools::ToolError> open_world(const ArchiveOptions& archives,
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
  return bake::ring_landblock_ids();
}

std::expected<void, tools::ToolError> create_out_dir(const std::string& path) {
  if (auto created = platform::create_directories(path); !created) {
    return std::unexpected(tools::ToolError::from(created.error())
                               .context("create directory " + dat::lossy_utf8(path)));
  }
  return {};
}

std::expected<void, tools::ToolError> write_manifest(const std::string& out_dir,
                                                     const area::Manifest& manifest) {
  const std::string path = platform::join_path(out_dir, "manifest.tsv");
  return bake::write_file_whole(path, area::format_manifest(manifest));
}

}  // namespace ostrevane::scenery_tool
