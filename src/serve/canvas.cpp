/*
 * Draws the map's shapes into a row-major RGB byte buffer and encodes it as PNG. Each filler uses
 * span_of to get the column and row ranges whose pixel centres can fall inside the shape, clipped
 * to the canvas, then tests each centre and writes it with set. set does no bounds check of its
 * own and relies on those clipped ranges. encode_png hands the finished buffer to libpng's
 * simplified writer.
 */
#include "serve/internal/canvas.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ostrevane::serve {

std::string css_colour(Rgb colour) {
  char text[8];
  // Eight bytes hold '#', six hex digits and the terminating nul; each byte is promoted to int, so
  // %02x gives exactly two digits.
  std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.r, colour.g, colour.b);
  return text;
}

Canvas::Canvas(int width, int height, Rgb background)
    : width_(std::max(width, 1)), height_(std::max(height, 1)) {
  pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 3);
  for (std::size_t i = 0; i < pixels_.size(); i += 3) {
    pixels_[i] = background.r;
    pixels_[i + 1] = background.g;
    pixels_[i + 2] = background.b;
  }
}

Rgb Canvas::at(int x, int y) const {
  // Outside the canvas the answer is black (a default Rgb), not a failure.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                         static_cast<std::size_t>(x)) *
                        3;
  return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
}

void Canvas::set(int x, int y, Rgb colour) {
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                         static_cast<std::size_t>(x)) *
                        3;
  pixels_[i] = colour.r;
  pixels_[i + 1] = colour.g;
  pixels_[i + 2] = colour.b;
}

std::array<int, 2> Canvas::span_of(double from, double to, int limit) {
  // centre c = i + 0.5 is covered when from <= c < to
  if (!(from < to)) return {0, 0};
  // Example: from 2.3 to 5.0 gives first = ceil(1.8) = 2 and end = ceil(4.5) = 5, so pixels 2..4,
  // centres 2.5 to 4.5. With to = 4.5, end = ceil(4.0) = 4, which leaves out centre 4.5 because
  // the range is half-open. Clamping to [-1, limit] keeps huge or infinite bounds within int
  // range, and the max with 0 then drops the -1. NaN bounds fail the from < to test above.
  const double first = std::ceil(std::clamp(from - 0.5, -1.0, static_cast<double>(limit)));
  const double end = std::ceil(std::clamp(to - 0.5, -1.0, static_cast<double>(limit)));
  return {std::max(0, static_cast<int>(first)), std::max(0, static_cast<int>(end))};
}

void Canvas::fill_rect(double x0, double y0, double x1, double y1, Rgb colour) {
  const auto [xa, xb] = span_of(std::min(x0, x1), std::max(x0, x1), width_);
  const auto [ya, yb] = span_of(std::min(y0, y1), std::max(y0, y1), height_);
  for (int y = ya; y < yb; ++y) {
    for (int x = xa; x < xb; ++x) set(x, y, colour);
  }
}

void Canvas::stroke_rect(double x0, double y0, double x1, double y1, double width, Rgb colour) {
  const double left = std::min(x0, x1);
  const double right = std::max(x0, x1);
  const double top = std::min(y0, y1);
  const double bottom = std::max(y0, y1);
  // Each band is clipped to the rectangle, so a width above half its size simply fills it.
  const double w = std::max(width, 1.0);
  fill_rect(left, top, right, std::min(bottom, top + w), colour);
  fill_rect(left, std::max(top, bottom - w), right, bottom, colour);
  fill_rect(left, top, std::min(right, left + w), bottom, colour);
  fill_rect(std::max(left, right - w), top, right, bottom, colour);
}

void Canvas::fill_convex(std::span<const Point> corners, Rgb colour) {
  if (corners.size() < 3) return;
  double min_x = corners[0].x, max_x = corners[0].x, min_y = corners[0].y, max_y = corners[0].y;
  for (const Point& p : corners) {
    // A single non-finite corner stops the whole polygon before anything is drawn.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    min_x = std::min(min_x, p.x);
    max_x = std::max(max_x, p.x);
    min_y = std::min(min_y, p.y);
    max_y = std::max(max_y, p.y);
  }
  // the turning order, from the signed area
  double area = 0.0;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const Point& a = corners[i];
    const Point& b = corners[(i + 1) % corners.size()];
    // This sum is twice the signed area. Its sign gives the turning order, and 0 (all corners on
    // one line) draws nothing.
    area += a.x * b.y - b.x * a.y;
  }
  if (area == 0.0) return;
  const double sign = area > 0.0 ? 1.0 : -1.0;
  // span_of is half-open, so the 1e-9 lets a pixel centre that lies exactly on the right or bottom
  // extreme still reach the edge test.
  const auto [xa, xb] = span_of(min_x, max_x + 1e-9, width_);
  const auto [ya, yb] = span_of(min_y, max_y + 1e-9, height_);
  for (int y = ya; y < yb; ++y) {
    const double cy = y + 0.5;
    for (int x = xa; x < xb; ++x) {
      const double cx = x + 0.5;
      bool inside = true;
      for (std::size_t i = 0; i < corners.size() && inside; ++i) {
        const Point& a = corners[i];
        const Point& b = corners[(i + 1) % corners.size()];
        // The cross product of the edge with the centre, times the order's sign, is non-negative
        // on the inner side for either turning order. A centre lying on an edge counts as inside.
        inside = sign * ((b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x)) >= 0.0;
      }
      if (inside) set(x, y, colour);
    }
  }
}

void Canvas::fill_disc(double cx, double cy, double radius, Rgb colour) {
  if (!std::isfinite(cx) || !std::isfinite(cy) || !(radius > 0.0)) return;
  const auto [xa, xb] = span_of(cx - radius, cx + radius, width_);
  const auto [ya, yb] = span_of(cy - radius, cy + radius, height_);
  for (int y = ya; y < yb; ++y) {
    for (int x = xa; x < xb; ++x) {
      const double dx = x + 0.5 - cx;
      const double dy = y + 0.5 - cy;
      // A centre at exactly the radius is covered.
      if (dx * dx + dy * dy <= radius * radius) set(x, y, colour);
    }
  }
}

std::string encode_png(const Canvas& canvas) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(canvas.width());
  image.height = static_cast<png_uint_32>(canvas.height());
  image.format = PNG_FORMAT_RGB;
  const auto bytes = canvas.bytes();
  png_alloc_size_t size = 0;
  // The null buffer makes this first call only measure the encoded size. A row stride of 0 lets
  // libpng derive rows from the width and the RGB format.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, bytes.data(), 0, nullptr)) {
    return {};
  }
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, bytes.data(), 0, nullptr)) {
    return {};
  }
  // The second call reports the bytes actually written, which the string is trimmed to.
  out.resize(size);
  return out;
}

}  // namespace ostrevane::serve
