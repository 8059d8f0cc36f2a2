// The map server's routing and parameter parsing over any request: the input is a method, a
// path and a query separated by line feeds (missing parts are empty), and also, whole, a listen
// address and a search text. For any bytes:
// - parsing returns a route or a refusal with a 4xx status, never anything else;
// - a route's numbers are in range: tiles inside the world at a zoom it has, picks inside the
//   world with a radius of at most one landblock, placement lines from 1;
// - no accepted path holds an escape, a back slash, a dot segment or an empty segment, and an
//   asset's name is one plain name, or one under images/;
// - a listen address that parses has a host and a port in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "serve/listen_address.h"
#include "serve/route.h"

namespace {

namespace serve = ostrevane::serve;

void require(bool condition) {
  if (!condition) std::abort();
}

void check_route(std::string_view path, const serve::Route& route) {
  require(path.find('%') == std::string_view::npos && path.find('\\') == std::string_view::npos);
  require(path == "/" || (path.find("/.") == std::string_view::npos &&
                          path.find("//") == std::string_view::npos && !path.ends_with('/')));
  if (const auto* tile = std::get_if<serve::TileRoute>(&route)) {
    require(tile->z >= 0 && tile->z <= serve::kMaxZoom);
    require(tile->x < (1u << tile->z) && tile->y < (1u << tile->z));
  } else if (const auto* pick = std::get_if<serve::PickRoute>(&route)) {
    require(pick->x >= 0 && pick->x < 256 && pick->y >= 0 && pick->y < 256);
    require(pick->radius >= 0 && pick->radius <= 1);
  } else if (const auto* placement = std::get_if<serve::PlacementRoute>(&route)) {
    require(placement->line >= 1);
  } else if (const auto* asset = std::get_if<serve::AssetRoute>(&route)) {
    std::string_view name = asset->name;
    if (name.starts_with("images/")) name.remove_prefix(7);
    require(!name.empty() && name.find('/') == std::string_view::npos && !name.starts_with('.'));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t first = input.find('\n');
  const std::string_view method = input.substr(0, first);
  std::string_view rest = first == std::string_view::npos ? "" : input.substr(first + 1);
  const std::size_t second = rest.find('\n');
  const std::string_view path = rest.substr(0, second);
  const std::string_view query = second == std::string_view::npos ? "" : rest.substr(second + 1);

  auto route = serve::parse_route(method, path, query);
  if (route) {
    check_route(path, *route);
  } else {
    require(route.error().status >= 400 && route.error().status < 500);
  }

  if (auto value = serve::query_value(query, "q"); value && *value) {
    require((*value)->size() <= query.size());
  }
  if (auto decoded = serve::percent_decoded(input)) require(decoded->size() <= input.size());
  if (auto address = serve::parse_listen_address(input)) require(!address->host.empty());
  return 0;
}
