#include "bake/open_world.h"

#include <utility>

#include "bake/archive_contents.h"
#include "dat/text_decode.h"
#include "inspect/record_kind.h"
#include "platform/file_system.h"

namespace ostrevane::bake {

std::expected<dat::DatDatabase, error_chain::ErrorChain> open_archive(const std::string& path,
                                                                      const std::string& context) {
  auto archive = dat::DatDatabase::open(platform::path_from_utf8(path));
  if (!archive)
    return std::unexpected(error_chain::ErrorChain::from(archive.error()).context(context));
  return std::move(*archive);
}

std::expected<formats::Region, error_chain::ErrorChain> load_region(
    const dat::DatDatabase& portal) {
  auto bytes = portal.get_file(kRegionFileId);
  if (!bytes) {
    return std::unexpected(
        error_chain::ErrorChain::from(bytes.error()).context("fetch Region 0x13000000"));
  }
  dat::ByteCursor cursor(*bytes);
  auto region = formats::Region::unpack(cursor);
  if (!region) {
    return std::unexpected(error_chain::ErrorChain::from(region.error()).context("parse Region"));
  }
  return std::move(*region);
}

std::expected<OpenWorld, error_chain::ErrorChain> open_world(std::string portal_path,
                                                             std::string cell_path) {
  auto portal = open_archive(portal_path, "open portal");
  if (!portal) return std::unexpected(std::move(portal).error());
  auto cell = open_archive(cell_path, "open cell");
  if (!cell) return std::unexpected(std::move(cell).error());
  auto region = load_region(*portal);
  if (!region) return std::unexpected(std::move(region).error());
  return OpenWorld{std::move(portal_path), std::move(cell_path), std::move(*portal),
                   std::move(*cell), std::move(*region)};
}

std::expected<OpenWorld, error_chain::ErrorChain> open_named_world(std::string portal_path,
                                                                   std::string cell_path) {
  const std::string portal_shown = dat::lossy_utf8(portal_path);
  auto portal = open_archive(portal_path, "open portal archive " + portal_shown);
  if (!portal) return std::unexpected(std::move(portal).error());
  auto cell = open_archive(cell_path, "open cell archive " + dat::lossy_utf8(cell_path));
  if (!cell) return std::unexpected(std::move(cell).error());
  if (portal->find(kRegionFileId) == nullptr) {
    std::string text = "the portal archive " + portal_shown +
                       " holds no region record 0x13000000; " + describe_contents(*portal);
    bool landblocks = false;
    for (const dat::DatFileEntry& entry : portal->entries()) {
      const auto kind = inspect::record_kind_of_id(entry.id);
      landblocks = landblocks || kind == inspect::RecordKind::kCellLandblock ||
                   kind == inspect::RecordKind::kLandblockInfo;
    }
    if (landblocks) text += ": is it the cell archive?";
    return std::unexpected(error_chain::ErrorChain(std::move(text)));
  }
  auto region = load_region(*portal);
  if (!region) {
    return std::unexpected(std::move(region).error().context(
        "read the region record 0x13000000 of the portal archive " + portal_shown));
  }
  return OpenWorld{std::move(portal_path), std::move(cell_path), std::move(*portal),
                   std::move(*cell), std::move(*region)};
}

}  // namespace ostrevane::bake
