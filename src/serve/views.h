// The JSON documents of the page's questions: what the map shows, a landblock, a placement with
// the records that explain it, the drifted landblocks, and where a search leads. Built from the
// world's summaries and details; strings as the bake and `ostrevane-dat show` write them.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "serve/world.h"

namespace ostrevane::serve {

// Texts the page shows about where the world came from.
struct WorldCaption {
  std::string portal;
  std::string cell;
  std::string bake;  // where the placements come from
  std::optional<std::string> diff;
  std::string maths;
  // Differs from one run of the server to the next: the page puts it in the tiles' addresses,
  // so that a browser may keep tiles as long as it likes and never shows another run's.
  std::string run;
};

// A failure the page shows: an HTTP status and its message.
struct ViewError {
  int status = 500;
  std::string message;
};

// Largest record JSON a response holds.
inline constexpr std::size_t kMaxRecordJsonBytes = std::size_t{4} << 20;
// Drifted landblocks listed at most.
inline constexpr std::size_t kMaxDriftListed = 10000;

std::string world_json(const World& world, const WorldCaption& caption);

[[nodiscard]] std::expected<std::string, ViewError> landblock_json(World& world, std::uint16_t id);

// Placement `line` (1-based) of the landblock: its line and values, the scene and vertex that
// placed it, its model's record, the building nearest to it (the one it was kept clear of), and
// when compared the other bake's line beside it with the members that differ.
[[nodiscard]] std::expected<std::string, ViewError> placement_json(World& world,
                                                                   std::uint16_t landblock,
                                                                   std::uint32_t line);

// The placement nearest the world point (landblock units) within `radius`, as placement_json;
// else the landblock there, as landblock_json.
[[nodiscard]] std::expected<std::string, ViewError> pick_json(World& world, double x, double y,
                                                              double radius);

// A record of the archives as `ostrevane-dat show --compact` writes it.
[[nodiscard]] std::expected<std::string, ViewError> record_json(const World& world,
                                                                std::uint32_t id);

std::string drift_json(const World& world);

// "A9B4" or "0xA9B4": that landblock; "A9B4:12": that placement; a model id (5 to 8
// hexadecimal digits): the landblocks surveyed so far that hold it.
[[nodiscard]] std::expected<std::string, ViewError> search_json(World& world,
                                                                std::string_view query);

}  // namespace ostrevane::serve
