// Opening what a bake reads, with the context phrases every tool reports: "open portal",
// "open cell", "fetch Region 0x13000000" and "parse Region".
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "dat/dat_database.h"
#include "error_chain/error_chain.h"
#include "formats/region.h"

namespace ostrevane::bake {

inline constexpr std::uint32_t kRegionFileId = 0x13000000;

// The archive at `path`, its failure wrapped in `context`.
[[nodiscard]] std::expected<dat::DatDatabase, error_chain::ErrorChain> open_archive(
    const std::string& path, const std::string& context);

// The region record of the portal archive.
[[nodiscard]] std::expected<formats::Region, error_chain::ErrorChain> load_region(
    const dat::DatDatabase& portal);

// Both archives open and the region read: all a bake needs.
struct OpenWorld {
  std::string portal_path;
  std::string cell_path;
  dat::DatDatabase portal;
  dat::DatDatabase cell;
  formats::Region region;
};

// Opens the archives at the two paths (portal first) and reads the region.
[[nodiscard]] std::expected<OpenWorld, error_chain::ErrorChain> open_world(std::string portal_path,
                                                                           std::string cell_path);

// As open_world, with every error naming its file: "open portal archive {path}", "open cell
// archive {path}", "read the region record 0x13000000 of the portal archive {path}"; a portal
// archive without the region record fails saying what it holds instead (and asking whether it
// is the cell archive when it holds landblock records). The cell archive's terrain is checked
// once the area is known (check_cell_archive).
[[nodiscard]] std::expected<OpenWorld, error_chain::ErrorChain> open_named_world(
    std::string portal_path, std::string cell_path);

// As open_named_world, for archives held in memory and named `portal_name` and `cell_name` in
// the errors ("open portal archive {portal_name}", ...). The bytes are borrowed: they must stay
// unchanged and outlive the world.
[[nodiscard]] std::expected<OpenWorld, error_chain::ErrorChain> open_named_memory_world(
    std::span<const std::uint8_t> portal_bytes, std::string portal_name,
    std::span<const std::uint8_t> cell_bytes, std::string cell_name);

}  // namespace ostrevane::bake
