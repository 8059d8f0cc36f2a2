/*
 * Opens the portal and cell archives, from files or from memory, and reads the region record from
 * the portal archive, wrapping each failure in a context phrase. open_world uses short fixed
 * phrases; open_named_world and open_named_memory_world both go through named_world, which names
 * the file in every message and, when the portal archive lacks the region, says what it holds
 * instead of failing on the fetch. Each path stops at its first failure, opening the portal before
 * the cell and reading the region last.
 */
#include "bake/open_world.h"

#include <utility>

#include "bake/archive_contents.h"
#include "dat/text_decode.h"
#include "inspect/record_kind.h"
#include "platform/file_system.h"

namespace ostrevane::bake {

std::expected<dat::DatDatabase, error_chain::ErrorChain> open_archive(const std::string& path,
                                                                      const std::string& context) {
  // The path arrives as UTF-8 and is converted to the platform's path form before opening.
  auto archive = dat::DatDatabase::open(platform::path_from_utf8(path));
  if (!archive)
    return std::unexpected(error_chain::ErrorChain::from(archive.error()).context(context));
  return std::move(*archive);
}

std::expected<formats::Region, error_chain::ErrorChain> load_region(
    const dat::DatDatabase& portal) {
  // The region's bytes are fetched whole and parsed from the first byte; fetch and parse failures
  // get different context phrases, so the report tells them apart.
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
  // The cell archive is opened before the region is read, so a bad cell path is reported even when
  // the portal's region is also unreadable.
  auto portal = open_archive(portal_path, "open portal");
  if (!portal) return std::unexpected(std::move(portal).error());
  auto cell = open_archive(cell_path, "open cell");
  if (!cell) return std::unexpected(std::move(cell).error());
  auto region = load_region(*portal);
  if (!region) return std::unexpected(std::move(region).error());
  return OpenWorld{std::move(portal_path), std::move(cell_path), std::move(*portal),
                   std::move(*cell), std::move(*region)};
}

namespace {

// The named world of two opened archives: the region read, or a portal archive without it
// described by what it holds.
[[nodiscard]] std::expected<OpenWorld, error_chain::ErrorChain> named_world(std::string portal_path,
                                                                            std::string cell_path,
                                                                            dat::DatDatabase portal,
                                                                            dat::DatDatabase cell) {
  const std::string portal_shown = dat::lossy_utf8(portal_path);
  // Checking for the record first lets a wrong archive be described by its contents rather than
  // reported as a bare not-found fetch.
  if (portal.find(kRegionFileId) == nullptr) {
    std::string text = "the portal archive " + portal_shown +
                       " holds no region record 0x13000000; " + describe_contents(portal);
    bool landblocks = false;
    // Every entry is scanned; any one terrain or landblock info record is enough to ask whether
    // the cell archive was given in the portal's place.
    for (const dat::DatFileEntry& entry : portal.entries()) {
      const auto kind = inspect::record_kind_of_id(entry.id);
      landblocks = landblocks || kind == inspect::RecordKind::kCellLandblock ||
                   kind == inspect::RecordKind::kLandblockInfo;
    }
    if (landblocks) text += ": is it the cell archive?";
    return std::unexpected(error_chain::ErrorChain(std::move(text)));
  }
  // The record exists here, so a failure now means it could not be fetched or parsed; its chain
  // keeps load_region's phrase beneath the named context.
  auto region = load_region(portal);
  if (!region) {
    return std::unexpected(std::move(region).error().context(
        "read the region record 0x13000000 of the portal archive " + portal_shown));
  }
  return OpenWorld{std::move(portal_path), std::move(cell_path), std::move(portal), std::move(cell),
                   std::move(*region)};
}

// The archive held in `bytes`, its failure wrapped in `context`.
[[nodiscard]] std::expected<dat::DatDatabase, error_chain::ErrorChain> open_memory_archive(
    std::span<const std::uint8_t> bytes, const std::string& context) {
  // The archive reads from `bytes` directly, which is why callers must keep them alive and
  // unchanged.
  auto archive = dat::DatDatabase::open_memory(bytes);
  if (!archive)
    return std::unexpected(error_chain::ErrorChain::from(archive.error()).context(context));
  return std::move(*archive);
}

}  // namespace

std::expected<OpenWorld, error_chain::ErrorChain> open_named_world(std::string portal_path,
                                                                   std::string cell_path) {
  auto portal = open_archive(portal_path, "open portal archive " + dat::lossy_utf8(portal_path));
  if (!portal) return std::unexpected(std::move(portal).error());
  auto cell = open_archive(cell_path, "open cell archive " + dat::lossy_utf8(cell_path));
  if (!cell) return std::unexpected(std::move(cell).error());
  return named_world(std::move(portal_path), std::move(cell_path), std::move(*portal),
                     std::move(*cell));
}

std::expected<OpenWorld, error_chain::ErrorChain> open_named_memory_world(
    std::span<const std::uint8_t> portal_bytes, std::string portal_name,
    std::span<const std::uint8_t> cell_bytes, std::string cell_name) {
  auto portal =
      open_memory_archive(portal_bytes, "open portal archive " + dat::lossy_utf8(portal_name));
  if (!portal) return std::unexpected(std::move(portal).error());
  auto cell = open_memory_archive(cell_bytes, "open cell archive " + dat::lossy_utf8(cell_name));
  if (!cell) return std::unexpected(std::move(cell).error());
  return named_world(std::move(portal_name), std::move(cell_name), std::move(*portal),
                     std::move(*cell));
}

}  // namespace ostrevane::bake
