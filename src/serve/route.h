// A request's method, path and query turned into what it asks for, before anything is read or
// drawn. Only the routes below exist; every other request is refused here, so no text of a
// request ever reaches the file system. Pure and bounded: the same text gives the same answer,
// and nothing longer than the limits below is looked at.
//
//   GET /                                   the page
//   GET /assets/NAME                        one of the page's built-in assets
//   GET /tiles/LAYER/Z/X/Y.png              a map tile: LAYER density, height or drift
//   GET /api/world                          what the map shows: archives, bake, layers, scales
//   GET /api/landblock/XXYY                 a landblock: counts, buildings, skipped records
//   GET /api/placement/XXYY/LINE            a placement by its 1-based line in its landblock
//   GET /api/pick?x=GX&y=GY&r=R             the placement nearest a world point within R, or
//                                           else the landblock there (landblock units)
//   GET /api/record/ID                      a record of the archives as JSON
//   GET /api/drift                          the drifted landblocks found so far
//   GET /api/search?q=TEXT                  a landblock id, a model id, or XXYY:LINE
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace ostrevane::serve {

// Longest path and query looked at; longer ones are refused.
inline constexpr std::size_t kMaxPathBytes = 256;
inline constexpr std::size_t kMaxQueryBytes = 256;
// Tiles: 256 pixels a side; at zoom 0 one tile holds the 256 × 256 landblocks of the world, one
// pixel each. Overview tiles up to kMaxOverviewZoom, detail tiles beyond, up to kMaxZoom.
inline constexpr int kTileSize = 256;
inline constexpr int kMaxOverviewZoom = 4;
inline constexpr int kMaxZoom = 11;

enum class Layer { kDensity, kHeight, kDrift };

// "density", "height", "drift".
std::string_view layer_name(Layer layer) noexcept;

struct PageRoute {};
struct AssetRoute {
  std::string name;  // one of the built-in assets' names (checked by the caller's table)
};
struct TileRoute {
  Layer layer = Layer::kDensity;
  int z = 0;
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  friend bool operator==(const TileRoute&, const TileRoute&) = default;
};
struct WorldRoute {};
struct LandblockRoute {
  std::uint16_t id = 0;
};
struct PlacementRoute {
  std::uint16_t landblock = 0;
  std::uint32_t line = 0;  // 1-based
};
struct PickRoute {
  double x = 0.0;  // world position in landblock units: landblock 0xXXYY spans [XX, XX + 1)
  double y = 0.0;
  double radius = 0.0;
};
struct RecordRoute {
  std::uint32_t id = 0;
};
struct DriftRoute {};
struct SearchRoute {
  std::string query;
};

using Route = std::variant<PageRoute, AssetRoute, TileRoute, WorldRoute, LandblockRoute,
                           PlacementRoute, PickRoute, RecordRoute, DriftRoute, SearchRoute>;

// Why a request was refused, and the HTTP status that says so.
struct RouteError {
  int status = 404;  // 400 malformed, 404 no such thing, 405 not GET or HEAD, 414 too long
  std::string message;
};

// The route of a request. `path` is the request target's path and `query` what follows its
// '?', both as received (no percent-decoding is done: no route needs it, and a '%' anywhere
// but in the search text is refused).
[[nodiscard]] std::expected<Route, RouteError> parse_route(std::string_view method,
                                                           std::string_view path,
                                                           std::string_view query);

// Parameter parsing, strict: the whole text must be the number, with no sign, space or excess.
// A landblock id: "A9B4", "0xA9B4" or "0xa9b4" (four hexadecimal digits).
[[nodiscard]] std::optional<std::uint16_t> parse_landblock_id(std::string_view text) noexcept;
// A record id: 1 to 8 hexadecimal digits, "0x" optional.
[[nodiscard]] std::optional<std::uint32_t> parse_record_id(std::string_view text) noexcept;
// A decimal number without sign: 1 to 9 digits.
[[nodiscard]] std::optional<std::uint32_t> parse_decimal(std::string_view text) noexcept;
// A finite real number, optional sign, decimal notation, at most 32 characters.
[[nodiscard]] std::optional<double> parse_real(std::string_view text) noexcept;
// The value of `key` in a query "k=v&k=v"; nothing when absent. Fails when the query is
// malformed (an empty part, a part without '=', a key given twice).
[[nodiscard]] std::expected<std::optional<std::string_view>, std::string> query_value(
    std::string_view query, std::string_view key);
// Percent-decoding of a search text ('+' is a space); nothing when an escape is malformed.
[[nodiscard]] std::optional<std::string> percent_decoded(std::string_view text);

}  // namespace ostrevane::serve
