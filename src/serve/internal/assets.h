// The page and the files it loads, built into the program: the map library's script, style
// sheet and images, and the page's own script and style. Nothing is read from disk to serve them.
#pragma once

#include <optional>
#include <string_view>

namespace ostrevane::serve {

struct Asset {
  std::string_view content_type;
  std::string_view bytes;
};

// The page itself.
Asset page_asset();

// The asset of that name ("leaflet.js", "images/layers.png", "app.js", ...); nothing for any
// other name.
std::optional<Asset> find_asset(std::string_view name);

}  // namespace ostrevane::serve
