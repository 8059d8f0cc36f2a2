// A tile's picture: 8-bit RGB pixels, drawn with the few shapes the map needs (rectangles,
// outlines, convex polygons, discs), each clipped to the picture. Coordinates are pixels, real,
// y down; a pixel is covered when its centre is inside the shape, so that shapes that share an
// edge neither overlap nor leave a gap.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ostrevane::serve {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// "#rrggbb".
std::string css_colour(Rgb colour);

struct Point {
  double x = 0.0;
  double y = 0.0;
};

class Canvas {
 public:
  Canvas(int width, int height, Rgb background);

  int width() const noexcept { return width_; }
  int height() const noexcept { return height_; }
  Rgb at(int x, int y) const;
  // The pixels, row by row, three bytes each.
  std::span<const std::uint8_t> bytes() const noexcept { return pixels_; }

  void fill_rect(double x0, double y0, double x1, double y1, Rgb colour);
  // The rectangle's outline, `width` pixels wide inside its edges (at least one pixel).
  void stroke_rect(double x0, double y0, double x1, double y1, double width, Rgb colour);
  // A convex polygon, its corners in either turning order; NaN or infinite corners draw nothing.
  void fill_convex(std::span<const Point> corners, Rgb colour);
  void fill_disc(double cx, double cy, double radius, Rgb colour);

 private:
  void set(int x, int y, Rgb colour);
  // The pixel range whose centres fall in [from, to), clipped to [0, limit).
  static std::array<int, 2> span_of(double from, double to, int limit);

  int width_;
  int height_;
  std::vector<std::uint8_t> pixels_;
};

// The picture as a PNG file's bytes; empty when encoding fails.
std::string encode_png(const Canvas& canvas);

}  // namespace ostrevane::serve
