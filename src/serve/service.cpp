/*
 * Answers one request without any network: parse_route turns method, path and query into a Route,
 * a visitor over its alternatives calls the matching page, asset, tile or JSON view, and each
 * outcome becomes a Response. Tiles pass through a cache bounded by encoded bytes, so a repeated
 * tile is answered without drawing. Any exception during routing or building is caught in respond
 * and answered as 503 or 500.
 */
#include "serve/service.h"

#include <new>

#include "serve/internal/assets.h"
#include "serve/internal/canvas.h"
#include "serve/internal/tile_render.h"
#include "serve/route.h"

namespace ostrevane::serve {

namespace {

constexpr std::string_view kJson = "application/json";

Response text(int status, std::string message) {
  return {status, "text/plain; charset=utf-8", std::move(message) + "\n", false};
}

// A view's failure keeps the view's own status as a plain-text answer; success is a 200 JSON body.
Response json_response(std::expected<std::string, ViewError> document) {
  if (!document) return text(document.error().status, std::move(document.error().message));
  return {200, kJson, std::move(*document), false};
}

// Layer from bit 28, zoom in bits 22 to 27, x in bits 11 to 21, y in bits 0 to 10; keys stay
// distinct while x and y are below 2048, the grid size at zoom 11. Example: density, z 5, x 3, y 7
// gives 5<<22 | 3<<11 | 7 = 20977671.
std::uint32_t tile_key(const TileRoute& tile) {
  return static_cast<std::uint32_t>(tile.layer) << 28 | static_cast<std::uint32_t>(tile.z) << 22 |
         tile.x << 11 | tile.y;
}

// Overlay a visitor over the route's alternatives.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};

}  // namespace

Service::Service(World& world, WorldCaption caption, ServiceOptions options)
    : world_(world), caption_(std::move(caption)), tiles_(options.tile_cache_bytes) {}

Response Service::tile(const TileRoute& route) {
  const std::uint32_t key = tile_key(route);
  if (auto kept = tiles_.find(key)) return {200, "image/png", *kept, true};
  auto canvas = draw_tile(world_, route);
  // Loading a landblock's detail failed; nothing is cached, so the next request for this tile
  // tries again.
  if (!canvas) return text(500, canvas.error().report());
  auto png = std::make_shared<const std::string>(encode_png(*canvas));
  if (png->empty()) return text(500, "the tile could not be encoded");
  // The cache is charged by PNG size, so tile_cache_bytes bounds the bytes of encoded tiles held.
  tiles_.insert(key, png, png->size());
  return {200, "image/png", *png, true};
}

Response Service::respond(std::string_view method, std::string_view path, std::string_view query) {
  try {
    auto route = parse_route(method, path, query);
    if (!route) return text(route.error().status, route.error().message);
    return std::visit(
        Overloaded{
            [](const PageRoute&) {
              const Asset page = page_asset();
              return Response{200, page.content_type, std::string(page.bytes), false};
            },
            [](const AssetRoute& r) {
              auto asset = find_asset(r.name);
              if (!asset) return text(404, "no such asset");
              return Response{200, asset->content_type, std::string(asset->bytes), false};
            },
            [this](const TileRoute& r) { return tile(r); },
            [this](const WorldRoute&) {
              return Response{200, kJson, world_json(world_, caption_), false};
            },
            [this](const LandblockRoute& r) { return json_response(landblock_json(world_, r.id)); },
            [this](const PlacementRoute& r) {
              return json_response(placement_json(world_, r.landblock, r.line));
            },
            [this](const PickRoute& r) {
              return json_response(pick_json(world_, r.x, r.y, r.radius));
            },
            [this](const RecordRoute& r) { return json_response(record_json(world_, r.id)); },
            [this](const DriftRoute&) {
              return Response{200, kJson, drift_json(world_), false};
            },
            [this](const SearchRoute& r) { return json_response(search_json(world_, r.query)); },
        },
        *route);
  } catch (const std::bad_alloc&) {
    // bad_alloc is caught before std::exception, from which it derives; in the other order this
    // handler would never run.
    return text(503, "out of memory");
  } catch (const std::exception& e) {
    return text(500, e.what());
  }
}

}  // namespace ostrevane::serve
