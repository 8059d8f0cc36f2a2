/*
 * Turns a request's method, path and query into one Route kind, or into a RouteError carrying an
 * HTTP status. parse_route screens the method, lengths and characters, then splits the path into
 * segments; the first segment sends it to the asset, tile or API parsers. Those parsers share the
 * number, id, query and percent-decoding helpers at the end of the file, which listen_address.cpp
 * also uses. Parsers reject rather than guess: every number has a fixed digit limit, and a
 * malformed or repeated query parameter is an error.
 */
#include "serve/route.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <vector>

namespace ostrevane::serve {

namespace {

bool is_hex(char c) noexcept {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::optional<std::uint32_t> parse_hex(std::string_view text, std::size_t min_digits,
                                       std::size_t max_digits) noexcept {
  // An optional 0x prefix does not count towards the digits, so "0x1A2B" and "1A2B" both pass with
  // 4. All digits are checked hex and at most 8, so they always fit 32 bits and from_chars cannot
  // fail.
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  if (text.size() < min_digits || text.size() > max_digits) return std::nullopt;
  if (!std::all_of(text.begin(), text.end(), is_hex)) return std::nullopt;
  std::uint32_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value, 16);
  return value;
}

// The path's segments after the leading '/'; at most `limit` of them (more: nothing).
std::optional<std::vector<std::string_view>> segments(std::string_view path, std::size_t limit) {
  std::vector<std::string_view> parts;
  // The leading '/' is assumed here, because parse_route checks for it first.
  path.remove_prefix(1);
  while (true) {
    // The check comes before each push, so exactly `limit` segments pass: with a limit of 6, a
    // seventh segment gives nothing.
    if (parts.size() == limit) return std::nullopt;
    const std::size_t slash = path.find('/');
    parts.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return parts;
}

// 404 marks a well-formed path that names nothing, and 400 marks a malformed one.
RouteError not_found(std::string message) { return {404, std::move(message)}; }
RouteError bad_request(std::string message) { return {400, std::move(message)}; }

[[nodiscard]] std::expected<Layer, RouteError> parse_layer(std::string_view text) {
  // Only the exact names layer_name gives are accepted.
  for (Layer layer : {Layer::kDensity, Layer::kHeight, Layer::kDrift}) {
    if (layer_name(layer) == text) return layer;
  }
  return std::unexpected(not_found("no such layer"));
}

[[nodiscard]] std::expected<Route, RouteError> tile_route(
    const std::vector<std::string_view>& parts) {
  // tiles LAYER Z X Y.png
  if (parts.size() != 5 || !parts[4].ends_with(".png")) {
    return std::unexpected(not_found("a tile is /tiles/LAYER/Z/X/Y.png"));
  }
  auto layer = parse_layer(parts[1]);
  if (!layer) return std::unexpected(layer.error());
  const auto z = parse_decimal(parts[2]);
  const auto x = parse_decimal(parts[3]);
  // The ".png" suffix, checked above, is cut off before y is parsed.
  const auto y = parse_decimal(parts[4].substr(0, parts[4].size() - 4));
  if (!z || !x || !y) return std::unexpected(bad_request("tile coordinates are decimal numbers"));
  // The zoom is bounded before the shift. At z = 3 the side is 8, so x and y run 0..7.
  if (*z > static_cast<std::uint32_t>(kMaxZoom)) {
    return std::unexpected(not_found("no tiles beyond zoom " + std::to_string(kMaxZoom)));
  }
  const std::uint32_t side = std::uint32_t{1} << *z;
  if (*x >= side || *y >= side) return std::unexpected(not_found("tile outside the world"));
  return TileRoute{*layer, static_cast<int>(*z), *x, *y};
}

[[nodiscard]] std::expected<Route, RouteError> pick_route(std::string_view query) {
  std::array<double, 3> values{};
  const std::array<std::string_view, 3> keys{"x", "y", "r"};
  // Each of x, y and r must appear exactly once; any other keys in the query are ignored.
  for (std::size_t i = 0; i < keys.size(); ++i) {
    auto text = query_value(query, keys[i]);
    if (!text) return std::unexpected(bad_request(text.error()));
    if (!*text) return std::unexpected(bad_request("pick needs x, y and r"));
    auto value = parse_real(**text);
    if (!value) return std::unexpected(bad_request("pick: x, y and r are decimal numbers"));
    values[i] = *value;
  }
  // x and y are in landblocks, the world being 256 of them a side.
  if (values[0] < 0 || values[0] >= 256 || values[1] < 0 || values[1] >= 256) {
    return std::unexpected(not_found("pick: the point is outside the world"));
  }
  if (values[2] < 0 || values[2] > 1) {
    return std::unexpected(bad_request("pick: r is from 0 to 1 landblock"));
  }
  return PickRoute{values[0], values[1], values[2]};
}

[[nodiscard]] std::expected<Route, RouteError> api_route(const std::vector<std::string_view>& parts,
                                                         std::string_view query) {
  const std::string_view what = parts.size() > 1 ? parts[1] : std::string_view();
  // The route is chosen by segment count together with the second segment, so "/api/world/extra"
  // is not found.
  if (parts.size() == 2 && what == "world") return WorldRoute{};
  if (parts.size() == 2 && what == "drift") return DriftRoute{};
  if (parts.size() == 2 && what == "pick") return pick_route(query);
  if (parts.size() == 2 && what == "search") {
    auto text = query_value(query, "q");
    if (!text) return std::unexpected(bad_request(text.error()));
    // An absent q becomes an empty search, not an error.
    auto decoded = percent_decoded(text->value_or(""));
    if (!decoded) return std::unexpected(bad_request("search: malformed escape"));
    return SearchRoute{std::move(*decoded)};
  }
  if (parts.size() == 3 && what == "landblock") {
    auto id = parse_landblock_id(parts[2]);
    if (!id) return std::unexpected(bad_request("a landblock id is four hexadecimal digits"));
    return LandblockRoute{*id};
  }
  if (parts.size() == 4 && what == "placement") {
    auto id = parse_landblock_id(parts[2]);
    auto line = parse_decimal(parts[3]);
    if (!id || !line || *line == 0) {
      return std::unexpected(bad_request("a placement is /api/placement/XXYY/LINE, LINE from 1"));
    }
    return PlacementRoute{*id, *line};
  }
  if (parts.size() == 3 && what == "record") {
    auto id = parse_record_id(parts[2]);
    if (!id) return std::unexpected(bad_request("a record id is 1 to 8 hexadecimal digits"));
    return RecordRoute{*id};
  }
  return std::unexpected(not_found("no such API"));
}

}  // namespace

std::string_view layer_name(Layer layer) noexcept {
  switch (layer) {
    case Layer::kDensity: return "density";
    case Layer::kHeight: return "height";
    case Layer::kDrift: return "drift";
  }
  // Reached only by a value outside the enumerators.
  return "density";
}

std::expected<Route, RouteError> parse_route(std::string_view method, std::string_view path,
                                             std::string_view query) {
  if (method != "GET" && method != "HEAD") {
    return std::unexpected(RouteError{405, "only GET and HEAD"});
  }
  // Lengths are checked before any character is looked at.
  if (path.size() > kMaxPathBytes || query.size() > kMaxQueryBytes) {
    return std::unexpected(RouteError{414, "request target too long"});
  }
  if (!path.starts_with('/')) return std::unexpected(bad_request("a path starts with /"));
  if (path == "/") return PageRoute{};
  // Names are plain words: no escapes, no dot segments, no back slashes, no empty segments.
  const bool plain = std::all_of(path.begin(), path.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
           c == '-' || c == '_' || c == '.';
  });
  // "//" would be an empty segment, "/." catches dot segments and any name starting with a dot,
  // and a trailing slash would give an empty last segment.
  if (!plain || path.find("//") != std::string_view::npos ||
      path.find("/.") != std::string_view::npos || path.ends_with('/')) {
    return std::unexpected(bad_request("refused path"));
  }
  // Six segments are more than any route uses (tiles take five), so a longer path is simply not
  // found.
  auto parts = segments(path, 6);
  if (!parts) return std::unexpected(not_found("no such page"));
  const std::string_view top = (*parts)[0];
  if (top == "assets") {
    // "/assets/app.js" becomes "app.js" and "/assets/images/layers.png" becomes
    // "images/layers.png". The name is not checked against the known assets here.
    if (parts->size() == 2) return AssetRoute{std::string((*parts)[1])};
    if (parts->size() == 3 && (*parts)[1] == "images") {
      return AssetRoute{"images/" + std::string((*parts)[2])};
    }
    return std::unexpected(not_found("no such asset"));
  }
  if (top == "tiles") return tile_route(*parts);
  if (top == "api") return api_route(*parts, query);
  return std::unexpected(not_found("no such page"));
}

std::optional<std::uint16_t> parse_landblock_id(std::string_view text) noexcept {
  auto value = parse_hex(text, 4, 4);
  if (!value) return std::nullopt;
  // Exactly four hex digits always fit 16 bits.
  return static_cast<std::uint16_t>(*value);
}

std::optional<std::uint32_t> parse_record_id(std::string_view text) noexcept {
  return parse_hex(text, 1, 8);
}

std::optional<std::uint32_t> parse_decimal(std::string_view text) noexcept {
  // With at most 9 digits the value stays at most 999,999,999, under 2^32, so from_chars never
  // overflows; "4294967296" is refused by its length.
  if (text.empty() || text.size() > 9) return std::nullopt;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint32_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

std::optional<double> parse_real(std::string_view text) noexcept {
  if (text.empty() || text.size() > 32) return std::nullopt;
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '-';
  });
  if (!plain) return std::nullopt;
  double value = 0.0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::expected<std::optional<std::string_view>, std::string> query_value(std::string_view query,
                                                                        std::string_view key) {
  std::optional<std::string_view> found;
  // An empty query means the key is absent, not malformed.
  if (query.empty()) return found;
  std::size_t parts = 0;
  while (true) {
    if (++parts > 8) return std::unexpected(std::string("too many query parameters"));
    const std::size_t amp = query.find('&');
    const std::string_view part = query.substr(0, amp);
    const std::size_t equals = part.find('=');
    // Every part needs '=' and a non-empty key, so "a&&b", "=1" and "x" are refused. An empty
    // value, as in "x=", is allowed.
    if (part.empty() || equals == std::string_view::npos || equals == 0) {
      return std::unexpected(std::string("malformed query"));
    }
    if (part.substr(0, equals) == key) {
      // A repeated key is refused even when both values are equal.
      if (found) return std::unexpected("query gives " + std::string(key) + " twice");
      found = part.substr(equals + 1);
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return found;
}

std::optional<std::string> percent_decoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      // A '%' needs two hex digits after it: "%41" passes, while "%4" or "%zz" gives nothing. A
      // decoded byte may be any value, nul included.
      if (i + 2 >= text.size() || !is_hex(text[i + 1]) || !is_hex(text[i + 2])) {
        return std::nullopt;
      }
      unsigned value = 0;
      std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
      out += static_cast<char>(value);
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace ostrevane::serve
