// The server's answers, apart from any network: a request's method, path and query in, a status,
// content type and body out. Routing is parse_route's; tiles are drawn on demand and kept in a
// bounded cache; every failure is an error response, never an exception out of here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "serve/bounded_cache.h"
#include "serve/views.h"
#include "serve/world.h"

namespace ostrevane::serve {

struct Response {
  int status = 200;
  std::string_view content_type = "text/plain; charset=utf-8";
  std::string body;
  // A tile: the same request gets the same body while the server runs, and the page puts the
  // run in the tiles' addresses, so a browser may keep them.
  bool cacheable = false;
};

struct ServiceOptions {
  std::size_t tile_cache_bytes = std::size_t{64} << 20;
};

class Service {
 public:
  Service(World& world, WorldCaption caption, ServiceOptions options = {});

  // The answer to one request. Safe to call from many threads at once.
  Response respond(std::string_view method, std::string_view path, std::string_view query);

  BoundedCache<std::uint32_t, std::string>::Stats tile_cache_stats() const {
    return tiles_.stats();
  }

 private:
  Response tile(const struct TileRoute& tile);

  World& world_;
  WorldCaption caption_;
  BoundedCache<std::uint32_t, std::string> tiles_;
};

}  // namespace ostrevane::serve
