// An SVG document rendered to a PNG file's bytes through librsvg and cairo.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace ostrevane::map {

// Whether this build renders PNG (librsvg was found when it was configured).
bool png_rendering_available() noexcept;

// Renders `svg` at its own width and height, scaled down so that its longer side is at most
// `max_side` pixels. Fails, saying why, when the document does not parse or cannot be drawn.
[[nodiscard]] std::expected<std::string, std::string> render_svg_to_png(std::string_view svg,
                                                                        int max_side);

}  // namespace ostrevane::map
