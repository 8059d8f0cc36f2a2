// The map as a picture: parsed as XML with libxml2, and rendered by a real SVG renderer
// (rsvg-convert) to a PNG whose pixels are read back with libpng.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "apps/run_process.h"
#include "landblock_files/landblock_file.h"
#include "landblock_files/landblock_lines.h"
#include "map/map_area.h"
#include "map/map_svg.h"
#include "map/map_world.h"
#include "map/svg_png.h"
#include "test_support.h"

namespace ostrevane::map {
namespace {

namespace fs = std::filesystem;
using namespace ostrevane::map::testing;

// Each Xml binds this URI to the prefix "s", so every query must write element names as s:name. An
// unprefixed name matches nothing, because the map's elements live in this namespace.
constexpr const char* kSvgNamespace = "http://www.w3.org/2000/svg";
// Elements whose class list holds `name`.
std::string with_class(const std::string& name) {
  // The class attribute is normalised and padded with spaces, so only whole tokens match. For
  // class="placement changed", " changed " is found, but "change" would not be. The path is
  // absolute and starts with //, so appending it to a group's path selects descendants of that
  // group.
  return "//s:*[contains(concat(' ', normalize-space(@class), ' '), ' " + name + " ')]";
}

// A parsed SVG document and XPath queries over it.
class Xml {
 public:
  // XML_PARSE_NONET stops libxml2 from fetching anything over the network. If parsing fails, doc_
  // stays null and no context is made, so callers check parsed() before any query.
  explicit Xml(const std::string& text)
      : doc_(xmlReadMemory(text.data(), static_cast<int>(text.size()), "map.svg", nullptr,
                           XML_PARSE_NONET),
             xmlFreeDoc) {
    if (doc_) {
      context_.reset(xmlXPathNewContext(doc_.get()));
      xmlXPathRegisterNs(context_.get(), reinterpret_cast<const xmlChar*>("s"),
                         reinterpret_cast<const xmlChar*>(kSvgNamespace));
    }
  }
  bool parsed() const { return doc_ != nullptr; }

  // The string values of the nodes the expression selects.
  std::vector<std::string> strings(const std::string& xpath) const {
    std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xpath.c_str()), context_.get()),
        xmlXPathFreeObject);
    std::vector<std::string> values;
    if (!result || result->nodesetval == nullptr) return values;
    for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
      xmlChar* value = xmlNodeGetContent(result->nodesetval->nodeTab[i]);
      values.emplace_back(value != nullptr ? reinterpret_cast<const char*>(value) : "");
      xmlFree(value);
    }
    return values;
  }
  // A count is the number of nodes selected, so an expression that is not a node set counts as 0.
  std::size_t count(const std::string& xpath) const { return strings(xpath).size(); }

 private:
  // A stateless deleter type lets context_ start out null without a deleter argument. doc_, whose
  // deleter is a function pointer, must be given one.
  struct ContextFree {
    void operator()(xmlXPathContext* context) const { xmlXPathFreeContext(context); }
  };
  // doc_ is declared before context_, so the context is freed before the document it refers to.
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc_;
  std::unique_ptr<xmlXPathContext, ContextFree> context_;
};

struct Rgb {
  // Signed channels let near subtract them without unsigned wrap-around.
  int r, g, b;
};

// An RGBA picture read from a PNG file.
struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // Holds width times height times 4 bytes, row after row with no padding.
  std::vector<std::uint8_t> rgba;

  // Fractional coordinates are cut toward zero: (10.9, 3.2) reads pixel (10, 3) at byte (3 * width
  // + 10) * 4. Alpha is ignored.
  Rgb at(double x, double y) const {
    const auto px = static_cast<std::uint32_t>(x);
    const auto py = static_cast<std::uint32_t>(y);
    const std::size_t i = (std::size_t{py} * width + px) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
};

// Uses libpng's simplified API. The begin step reads the header's size, and the finish step
// converts whatever the file holds into 8-bit RGBA. A failure in either step gives nullopt.
std::optional<Picture> read_png(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return std::nullopt;
  // The format must be set before PNG_IMAGE_SIZE, which sizes the buffer for the format set at
  // that moment.
  image.format = PNG_FORMAT_RGBA;
  Picture picture{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  // A row stride of 0 asks for packed rows, which matches how Picture::at indexes.
  if (png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr) == 0) {
    return std::nullopt;
  }
  return picture;
}

::testing::AssertionResult near(Rgb actual, Rgb expected) {
  // Each channel may differ by up to 6, so a pixel 6 away from kRoad in every channel passes, but
  // one 7 away fails.
  if (std::abs(actual.r - expected.r) <= 6 && std::abs(actual.g - expected.g) <= 6 &&
      std::abs(actual.b - expected.b) <= 6) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "rgb(" << actual.r << "," << actual.g << "," << actual.b << "), expected rgb("
         << expected.r << "," << expected.g << "," << expected.b << ")";
}

constexpr Rgb kRoad{0x5d, 0x40, 0x37};
constexpr Rgb kBuildingOutline{0x3e, 0x27, 0x23};
constexpr Rgb kGraphicsObject{0x15, 0x65, 0xc0};
constexpr Rgb kDriftMark{0xe0, 0x40, 0xfb};
constexpr Rgb kLowestGround{46, 125, 50};

class MapPictureTest : public ::testing::Test {
 protected:
  // If gathering fails, a non-fatal failure is recorded with the error's report and an empty
  // string is returned. That does not parse, so the caller's parsed() assertion stops the test.
  // The caption holds & and < to exercise escaping.
  std::string draw(const MapOptions& options, const MapScales& scales = {}) {
    auto map = gather_map(world_->inputs(), options);
    EXPECT_TRUE(map) << map.error().report();
    if (!map) return {};
    MapCaption caption{"test & <bake>", options.diff_dir};
    return render_map_svg(*map, caption, scales);
  }

  // Renders the SVG at `zoom` pixels per unit.
  std::optional<Picture> render(const std::string& svg, int zoom) {
    const fs::path in = dir_ / "map.svg";
    const fs::path out = dir_ / "map.png";
    std::ofstream(in, std::ios::binary) << svg;
    const auto result = ostrevane::testing::run_process(
        OSTREVANE_RSVG_CONVERT, {"--zoom", std::to_string(zoom), "-o", out.string(), in.string()},
        {});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    return read_png(out);
  }

  std::unique_ptr<MapWorld> world_ = make_map_world();
  ostrevane::testing::TempDir temp_;
  // Declared after temp_, so temp_ already exists when this is bound.
  const fs::path& dir_ = temp_.path();
};

TEST_F(MapPictureTest, IsSelfContainedXmlWithOnePlacementElementPerPlacement) {
  MapOptions options;
  options.rectangle = kArea;
  const Xml xml(draw(options));
  ASSERT_TRUE(xml.parsed());

  // One element per placement, whose title is the placement's line, in the bake's order.
  std::vector<std::string> lines;
  // Landblocks are baked in the map's order, west then east, so the titles must list the same
  // lines in the same order.
  for (std::uint16_t id : {kWest, kEast}) {
    bake::BakeCaches caches;
    const std::string text =
        landblock_files::landblock_lines(
            id, bake::bake_landblock_from_archives(world_->inputs(), caches, id))
            .text;
    for (std::string_view line : landblock_files::split_lines(text)) lines.emplace_back(line);
  }
  // Without this lower bound, two empty lists would pass the comparisons below.
  ASSERT_GT(lines.size(), 100u);
  EXPECT_EQ(xml.count(with_class("placement")), lines.size());
  EXPECT_EQ(xml.strings(with_class("placement") + "/s:title"), lines);

  // Nothing that runs or reaches outside: no script, no foreign object, every reference inside.
  EXPECT_EQ(xml.count("//s:script | //s:foreignObject | //s:image"), 0u);
  // local-name() catches both href and xlink:href: every link must be a fragment in this document.
  EXPECT_EQ(xml.count("//@*[local-name()='href' and not(starts-with(., '#'))]"), 0u);
  for (const std::string& value : xml.strings("//@*[contains(., 'url(')]")) {
    EXPECT_TRUE(value.starts_with("url(#")) << value;
  }
  // The caption's text arrives escaped and whole.
  EXPECT_EQ(xml.count("//s:text[contains(., 'Bake: test & <bake>')]"), 1u);
}

TEST_F(MapPictureTest, RenderedShowsRoadsBuildingsPlacementsAndDrift) {
  // The other bake: the west landblock the same, one line of the east landblock moved.
  fs::create_directories(dir_ / "other");
  for (std::uint16_t id : {kWest, kEast}) {
    bake::BakeCaches caches;
    std::string text = landblock_files::landblock_lines(
                           id, bake::bake_landblock_from_archives(world_->inputs(), caches, id))
                           .text;
    // Replaces the first character of the first x value with 1. The checks below expect exactly
    // one placement of the east landblock to differ.
    if (id == kEast) text.replace(text.find("\"x\":"), 5, "\"x\":1");
    std::ofstream((dir_ / "other" / landblock_files::landblock_file_name(id)).string(),
                  std::ios::binary)
        << text;
  }
  MapOptions options;
  options.rectangle = kArea;
  options.diff_dir = (dir_ / "other").string();
  const std::string svg = draw(options);
  const Xml xml(svg);
  ASSERT_TRUE(xml.parsed());
  // Beside the legend's samples: the moved line on both sides.
  EXPECT_EQ(xml.count("//s:g[@id='placements']" + with_class("changed")), 1u);
  EXPECT_EQ(xml.count("//s:g[@id='other-placements']" + with_class("other-placement")), 1u);
  EXPECT_EQ(xml.count("//s:g[@id='drift']/s:rect"), 1u);

  constexpr int kZoom = 4;
  const auto picture = render(svg, kZoom);
  ASSERT_TRUE(picture);
  const MapLayout layout = map_layout(kArea);
  // The pixel lookup scales map units by kZoom alone, which holds only while the display scale is
  // 1.
  ASSERT_EQ(layout.display_scale, 1.0);
  EXPECT_EQ(picture->width, static_cast<std::uint32_t>(layout.width * kZoom));
  // layout.point gives a landblock-local position in map units. For example, (kWest, 60, 60) is
  // the middle of the road cell that spans local 48 to 72.
  const auto pixel = [&](std::uint16_t id, double x, double y) {
    const auto [px, py] = layout.point(id, x, y);
    return picture->at(px * kZoom, py * kZoom);
  };
  EXPECT_TRUE(near(pixel(kWest, 60, 60), kRoad)) << "the middle of the road cell";
  // 132 minus 10 puts this point on the west edge of the 20-unit-wide building.
  EXPECT_TRUE(near(pixel(kWest, kHouseX - kHouseHalfWidth, kHouseY), kBuildingOutline))
      << "the building's west edge";
  // Vertices lie 24 units apart, as in the road cell's 48, so (96, 96) is vertex (4, 4) and its
  // bush.
  EXPECT_TRUE(near(pixel(kWest, 96, 96), kGraphicsObject)) << "the bush on vertex (4, 4)";
  EXPECT_TRUE(near(pixel(kEast, 4, 108), kDriftMark)) << "the drifted landblock's frame";
  // The same local point on the unchanged landblock shows bare ground, with no drift frame.
  EXPECT_TRUE(near(pixel(kWest, 4, 108), kLowestGround)) << "no frame on the same landblock";
}

TEST_F(MapPictureTest, WideAreasAreDrawnAsAnOverviewOfPlacementsPerLandblock) {
  MapOptions options;
  // The x byte runs from 0x10 to 0x31 and the y byte stays 0x10, giving 34 landblocks in one row.
  // That area is drawn as an overview with one density square per landblock.
  options.rectangle = {kWest, 0x3110};  // 34 landblocks wide
  const Xml xml(draw(options));
  ASSERT_TRUE(xml.parsed());
  EXPECT_EQ(xml.count(with_class("placement")), 0u);
  EXPECT_EQ(xml.count("//s:g[@id='density']/s:rect"), 34u);
  EXPECT_EQ(xml.count("//s:text[contains(., 'overview: placements per landblock')]"), 1u);
}

TEST_F(MapPictureTest, FixedScalesGiveTheSameColoursWhateverTheArea) {
  // Vertex (0, 0) of 0x1110: the 82nd square of both landblocks' map, the first of its own.
  const auto fill = [&](area::Rectangle rectangle, const MapScales& scales, int square) {
    MapOptions options;
    options.rectangle = rectangle;
    const Xml xml(draw(options, scales));
    // XPath positions start at 1, so square 1 is the first rect of the terrain group.
    return xml.strings("//s:g[@id='terrain']/s:rect[" + std::to_string(square) + "]/@fill");
  };
  const area::Rectangle both = kArea;
  const area::Rectangle east{kEast, kEast};
  EXPECT_NE(fill(both, {}, 82), fill(east, {}, 1)) << "each map spans its own heights";
  MapScales fixed;
  // With one height range shared by both maps, a vertex's colour depends only on its height and no
  // longer on which area was drawn.
  fixed.heights = std::pair{0.0, 510.0};
  MapOptions wide;
  wide.rectangle = both;
  const Xml xml_both(draw(wide, fixed));
  wide.rectangle = east;
  const Xml xml_east(draw(wide, fixed));
  // the same vertex (8, 0) of 0x1010 and (0, 0) of 0x1110 lie at the same height
  EXPECT_EQ(xml_both.strings("//s:g[@id='terrain']/s:rect[73]/@fill"),
            xml_east.strings("//s:g[@id='terrain']/s:rect[1]/@fill"));

  MapOptions overview;
  overview.rectangle = {kWest, 0x3110};
  MapScales dense;
  dense.density_max = 1000;
  const Xml xml(draw(overview, dense));
  // The top of the density legend is density_max, printed with a thousands separator and marked as
  // open-ended.
  EXPECT_EQ(xml.count("//s:text[.='1,000 or more']"), 1u);
}

TEST_F(MapPictureTest, OverviewDriftDotsKeepTheirSizeOnScreen) {
  fs::create_directories(dir_ / "a");
  fs::create_directories(dir_ / "b");
  // Bake a is empty, and bake b holds an empty file for 0x1010, so the drift layer has just that
  // one landblock.
  std::ofstream((dir_ / "b" / "0x1010.scenery.jsonl").string()) << "";
  for (std::uint16_t last : {std::uint16_t{0x3110}, std::uint16_t{0x7070}}) {
    MapOptions options;
    options.rectangle = {kWest, last};
    options.bake_dir = (dir_ / "a").string();
    options.diff_dir = (dir_ / "b").string();
    const Xml xml(draw(options));
    // 0x1010: held by the other bake only
    const auto radii = xml.strings("//s:g[@id='drift']/s:circle/@r");
    ASSERT_EQ(radii.size(), 1u);
    const MapLayout layout = map_layout(options.rectangle);
    // The areas differ in size and so in display scale. The radius in map units times the display
    // scale must come to 3 on screen for both.
    EXPECT_NEAR(std::stod(radii[0]) * layout.display_scale, 3.0, 0.01);
  }
}

TEST_F(MapPictureTest, RendersToAPngThroughLibrsvg) {
  if (!png_rendering_available()) GTEST_SKIP() << "built without librsvg";
  MapOptions options;
  options.rectangle = kArea;
  const std::string svg = draw(options);
  auto png = render_svg_to_png(svg, 600);
  ASSERT_TRUE(png) << png.error();
  const fs::path path = dir_ / "map.png";
  std::ofstream(path, std::ios::binary) << *png;
  const auto picture = read_png(path);
  ASSERT_TRUE(picture);
  const MapLayout layout = map_layout(kArea);
  EXPECT_EQ(std::max(picture->width, picture->height), 600u);
  // the middle of the road cell of 0x1010
  const double k = 600.0 / std::max(layout.width, layout.height);
  const auto [x, y] = layout.point(kWest, 60, 60);
  EXPECT_TRUE(near(picture->at(x * k, y * k), kRoad));

  // Input that is not a whole SVG gives an error, not an empty picture.
  EXPECT_FALSE(render_svg_to_png("<svg", 600));
  EXPECT_FALSE(render_svg_to_png("not a picture", 600));
}

}  // namespace
}  // namespace ostrevane::map
