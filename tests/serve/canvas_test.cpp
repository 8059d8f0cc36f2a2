/*
 * Exercises Canvas fills, PNG output and the cost-bounded cache of the serve layer. The fill tests
 * compare colour totals from the count helper. The PNG test decodes encode_png's output with
 * libpng's simplified read API and compares it with the canvas's raw bytes. The cache test drives
 * eviction by inserting costed values past a bound.
 */
#include "serve/internal/canvas.h"

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "serve/bounded_cache.h"

namespace ostrevane::serve {
namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};

// Scans every pixel through at, so fills are checked by totals rather than by exact shapes.
std::size_t count(const Canvas& canvas, Rgb colour) {
  std::size_t n = 0;
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) n += canvas.at(x, y) == colour ? 1u : 0u;
  }
  return n;
}

TEST(Canvas, RectanglesSharingAnEdgeNeitherOverlapNorLeaveAGap) {
  Canvas canvas(16, 16, kWhite);
  canvas.fill_rect(0.0, 0.0, 5.3, 16.0, kRed);
  canvas.fill_rect(5.3, 0.0, 16.0, 16.0, kBlue);
  EXPECT_EQ(count(canvas, kWhite), 0u);
  // Column 5's centre, 5.5, lies past 5.3, so it falls to the blue rectangle that starts there;
  // the shared edge gives each column to exactly one fill.
  EXPECT_EQ(count(canvas, kRed), 5u * 16);  // centres 0.5 to 4.5
  // Outside the picture, reversed corners and NaN are clipped or ignored.
  canvas.fill_rect(20.0, 20.0, -4.0, -4.0, kWhite);
  EXPECT_EQ(count(canvas, kWhite), 16u * 16);
  canvas.fill_rect(std::nan(""), 0.0, 8.0, 8.0, kRed);
  EXPECT_EQ(count(canvas, kRed), 0u);
}

TEST(Canvas, ConvexPolygonsFillTheSameWhateverTheirTurningOrder) {
  const std::array<Point, 3> anticlockwise{{{1.0, 1.0}, {9.0, 1.0}, {1.0, 9.0}}};
  const std::array<Point, 3> clockwise{{{1.0, 1.0}, {1.0, 9.0}, {9.0, 1.0}}};
  Canvas a(10, 10, kWhite);
  Canvas b(10, 10, kWhite);
  a.fill_convex(anticlockwise, kRed);
  b.fill_convex(clockwise, kRed);
  EXPECT_EQ(count(a, kRed), count(b, kRed));
  EXPECT_EQ(a.at(2, 2), kRed);
  EXPECT_EQ(a.at(8, 8), kWhite);
  // Degenerate and non-finite polygons draw nothing.
  Canvas c(10, 10, kWhite);
  const std::array<Point, 3> line{{{0.0, 0.0}, {5.0, 5.0}, {9.0, 9.0}}};
  const std::array<Point, 3> infinite{
      {{0.0, 0.0}, {std::numeric_limits<double>::infinity(), 0.0}, {0.0, 9.0}}};
  c.fill_convex(line, kRed);
  c.fill_convex(infinite, kRed);
  EXPECT_EQ(count(c, kRed), 0u);
}

TEST(Canvas, EncodesAPngThatReadsBackToTheSamePixels) {
  Canvas canvas(7, 5, kWhite);
  canvas.fill_rect(1.0, 1.0, 4.0, 3.0, kRed);
  canvas.fill_disc(5.5, 3.5, 1.0, kBlue);
  const std::string png = encode_png(canvas);
  ASSERT_FALSE(png.empty());
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
  EXPECT_EQ(image.width, 7u);
  EXPECT_EQ(image.height, 5u);
  const auto bytes = canvas.bytes();
  // Read as PNG_FORMAT_RGB with stride 0, the pixels are three bytes each in packed rows, the
  // layout bytes() is compared against.
  EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), bytes.begin(), bytes.end()));
}

TEST(BoundedCache, DropsTheLeastRecentlyUsedBeyondItsBound) {
  BoundedCache<int, std::string> cache(10);
  cache.insert(1, std::make_shared<const std::string>("a"), 4);
  cache.insert(2, std::make_shared<const std::string>("b"), 4);
  ASSERT_TRUE(cache.find(1));  // 1 is now more recent than 2
  // Three costs of 4 make 12 against the bound of 10. The find above left 2 as the least recently
  // used, so only 2 is dropped, leaving a cost of 8.
  cache.insert(3, std::make_shared<const std::string>("c"), 4);
  EXPECT_TRUE(cache.find(1));
  EXPECT_FALSE(cache.find(2));
  EXPECT_EQ(*cache.find(3), "c");
  EXPECT_EQ(cache.stats().cost, 8u);
  // Replacing a key keeps one entry; a value costlier than the bound is not kept.
  cache.insert(3, std::make_shared<const std::string>("d"), 2);
  EXPECT_EQ(*cache.find(3), "d");
  EXPECT_EQ(cache.stats().entries, 2u);
  // A cost of 11 exceeds the bound of 10 by itself, so this entry cannot be kept whatever else is
  // evicted.
  cache.insert(4, std::make_shared<const std::string>("e"), 11);
  EXPECT_FALSE(cache.find(4));
  EXPECT_LE(cache.stats().cost, 10u);
}

}  // namespace
}  // namespace ostrevane::serve
