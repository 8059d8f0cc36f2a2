/*
 * Draws a gathered MapArea as one SVG picture. map_layout sizes the page from the rectangle, and
 * Drawing writes its layers through an SvgWriter in paint order, so each later layer lies over the
 * earlier ones. MapLayout::point turns a landblock id and landblock-local coordinates into picture
 * coordinates, north up, and every layer places its shapes through it. A detailed map shows
 * terrain heights, road cells, building footprints and one triangle per placement; an overview
 * shows placements per landblock instead. A compared map adds drift frames or dots, the other
 * bake's placements and matching legend rows.
 */
#include "map/map_svg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>

#include "landblock_files/landblock_file.h"
#include "map/internal/svg_writer.h"

namespace ostrevane::map {

namespace {

// One picture unit per landblock-local unit: a landblock is 192 units square and its 8 × 8 cells
// are 24 units each (8 × 24 = 192).
constexpr double kLandblock = 192.0;
constexpr double kCell = 24.0;
// A 13 × 13 map's side: texts and margins are sized for it and grow with larger maps.
constexpr double kRingSide = 13 * kLandblock;
// The longer side of the picture as shown, at most.
constexpr double kMaxDisplaySide = 8192.0;

struct Rgb {
  double r, g, b;
};

// A ramp through its stops at 0, 0.5 and 1.
struct Ramp {
  // Colours at t = 0, 0.5 and 1, each channel in 0–255.
  std::array<Rgb, 3> stops;

  // Blends the two stops around t channel by channel. For example, t = 0.25 on kHeightRamp uses
  // stops 0 and 1 with f = 0.5: red 46 + 146·0.5 = 119 and green 125 + 53·0.5 = 151.5, which
  // rounds to 152, giving "#77985b".
  std::string at(double t) const {
    // NaN or infinity draws as the low end, and values outside [0, 1] are held at the end stops.
    // This lets callers pass counts above a fixed maximum, or heights outside a fixed range.
    t = std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.0;
    const Rgb& a = t < 0.5 ? stops[0] : stops[1];
    const Rgb& b = t < 0.5 ? stops[1] : stops[2];
    const double f = t < 0.5 ? t * 2.0 : (t - 0.5) * 2.0;
    const auto channel = [f](double x, double y) {
      return static_cast<int>(std::lround(x + (y - x) * f));
    };
    // "#rrggbb" plus its terminator fills all 8 bytes; the channels stay in 0–255 because every
    // stop does and f is in [0, 1].
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", channel(a.r, b.r), channel(a.g, b.g),
                  channel(a.b, b.b));
    return text;
  }
};

// Low ground green, middle heights tan, the highest pale.
constexpr Ramp kHeightRamp{{Rgb{46, 125, 50}, Rgb{192, 178, 131}, Rgb{245, 245, 245}}};
// Placements per landblock in an overview: none pale, the most dark.
constexpr Ramp kDensityRamp{{Rgb{241, 248, 233}, Rgb{124, 179, 66}, Rgb{27, 94, 32}}};

// Rules by class: the layers and legend swatches below set these classes, so a swatch always
// matches what it stands for.
constexpr std::string_view kStyle =
    "text{font-family:sans-serif;fill:#212121}"
    ".road{fill:#5d4037}"
    ".building{fill:#ffccbc;stroke:#3e2723}"
    ".grid{fill:none;stroke:#263238}"
    ".no-terrain{fill:#cfd8dc}"
    ".placement{stroke:#000000}"
    ".gfx{fill:#1565c0}"
    ".setup{fill:#ffb300}"
    ".other-kind{fill:#757575}"
    ".changed{stroke:#d50000;stroke-width:1.2}"
    ".other-placement{fill:none;stroke:#00b8d4;stroke-width:1.2}"
    ".drift{fill:none;stroke:#e040fb}"
    ".missing{stroke-dasharray:16 8}"
    ".drift-dot{fill:#e040fb;stroke:#ffffff}"
    ".missing-dot{fill:#6a1b9a}";

std::string hex4(std::uint16_t id) { return landblock_files::landblock_name(id); }

// Puts a comma before each digit that has a multiple of three digits after it: 1234567 has commas
// before '2' and '5', giving "1,234,567"; 0 stays "0".
std::string thousands(std::uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string height_text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// The finite value clamped into [0, 192]; NaN as 0, as the bake clamps a position.
double clamp_local(double value) {
  return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, kLandblock);
}

// Picks the fill class from the id's top byte: 0x01… is a graphics object and 0x02… a setup model,
// anything else is grey. Each class also carries "placement" for the black outline.
const char* kind_class(std::uint32_t obj_id) {
  switch (obj_id >> 24) {
    case 0x01: return "placement gfx";
    case 0x02: return "placement setup";
    default: return "placement other-kind";
  }
}

// Writes one map into its SvgWriter. Its layer methods share the layout, the text scale k_ and the
// writer, and each is called once from draw() in paint order.
class Drawing {
 public:
  // Member order matters: layout_ is declared before k_ and svg_, so it is already computed when
  // they read it. The writer gets the picture's size scaled by display_scale along with its size
  // in picture units.
  Drawing(const MapArea& map, const MapCaption& caption, const MapScales& scales)
      : map_(map),
        caption_(caption),
        scales_(scales),
        layout_(map_layout(map.rectangle)),
        k_(layout_.text_scale),
        svg_(layout_.width * layout_.display_scale, layout_.height * layout_.display_scale,
             layout_.width, layout_.height) {}

  // Callable only on an rvalue because it moves the writer out to finish it, so a Drawing draws
  // once. The white rectangle comes first as the background. The grid follows the terrain or
  // density layer so that outlines stay visible, and placements and drift marks come last so that
  // nothing covers them.
  std::string draw() && {
    svg_.text_element("title", {}, title());
    svg_.open("style", {{"type", "text/css"}});
    svg_.text(kStyle);
    svg_.raw("\n");
    svg_.close("style");
    svg_.element("rect", {{"x", 0.0},
                          {"y", 0.0},
                          {"width", layout_.width},
                          {"height", layout_.height},
                          {"fill", "#ffffff"}});
    heading();
    if (map_.overview) {
      density();
    } else {
      terrain();
      roads();
      buildings();
    }
    grid();
    if (!map_.overview) placements();
    drift_marks();
    legend();
    scale_bar();
    return std::move(svg_).finish();
  }

 private:
  // Local (0, 192) is the north-west corner, which is the top-left of the landblock's square in
  // the picture.
  std::pair<double, double> corner(std::uint16_t id) const {
    return layout_.point(id, 0, kLandblock);
  }

  std::string title() const {
    return "Scenery of " + hex4(map_.rectangle.first) + ":" + hex4(map_.rectangle.last) + ": " +
           thousands(map_.landblocks.size()) + " landblocks, " + thousands(map_.placements()) +
           " placements";
  }

  void heading() {
    svg_.text_element("text", {{"x", layout_.left}, {"y", 30 * k_}, {"font-size", 22 * k_}},
                      title());
    std::string second = "Bake: " + caption_.bake;
    if (caption_.compared_with) {
      second += "; compared with " + *caption_.compared_with + ": " + thousands(map_.drifted()) +
                " landblocks differ";
    }
    if (map_.overview) second += "; overview: placements per landblock";
    svg_.text_element("text", {{"x", layout_.left}, {"y", 54 * k_}, {"font-size", 14 * k_}},
                      second);
  }

  // Uses the fixed range when scales_ gives one, so that several maps share colours. Otherwise it
  // takes the lowest and highest finite height over every landblock that has terrain.
  std::pair<double, double> height_range() const {
    if (scales_.heights) return *scales_.heights;
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const MapLandblock& landblock : map_.landblocks) {
      if (!landblock.heights) continue;
      for (float h : *landblock.heights) {
        if (!std::isfinite(h)) continue;
        low = std::min<double>(low, h);
        high = std::max<double>(high, h);
      }
    }
    // No finite height anywhere leaves low = +∞ above high = −∞; the range then collapses to {0,
    // 0}.
    if (low > high) return {0.0, 0.0};
    return {low, high};
  }

  // Placements per landblock at the dark end of the density ramp.
  std::uint64_t density_max() const {
    // A fixed maximum can sit below some counts; Ramp::at then clamps them to the dark end, and
    // the legend adds "or more".
    if (scales_.density_max) return *scales_.density_max;
    std::uint64_t most = 0;
    for (const MapLandblock& landblock : map_.landblocks) {
      most = std::max(most, landblock.placement_count);
    }
    return most;
  }

  // A landblock without a terrain record, its north-west corner at (x0, y0).
  void no_terrain(double x0, double y0) {
    svg_.element("rect", {{"class", "no-terrain"},
                          {"x", x0},
                          {"y", y0},
                          {"width", kLandblock},
                          {"height", kLandblock}});
  }

  // Each vertex's square of side 24 around it, cut at the landblock's edges.
  void terrain() {
    // A zero span, which means flat terrain or no terrain, colours every vertex at t = 0.
    const auto [low, high] = height_range();
    const double span = high - low;
    svg_.open("g", {{"id", "terrain"}, {"shape-rendering", "crispEdges"}});
    for (const MapLandblock& landblock : map_.landblocks) {
      const auto [x0, y0] = corner(landblock.id);
      if (!landblock.heights) {
        no_terrain(x0, y0);
        continue;
      }
      // The heights are x major: vertex (vx, vy) is element 9·vx + vy, at local (24·vx, 24·vy).
      for (unsigned vx = 0; vx < 9; ++vx) {
        for (unsigned vy = 0; vy < 9; ++vy) {
          const double h = (*landblock.heights)[vx * 9 + vy];
          const double t = span > 0.0 ? (h - low) / span : 0.0;
          // Edge vertices get half squares and corners quarter squares: vertex 0 spans 0–12 and
          // vertex 8 spans 180–192. The nine squares tile the 192 units exactly (12 + 7·24 + 12).
          const double west = std::max(0.0, kCell * vx - kCell / 2);
          const double east = std::min(kLandblock, kCell * vx + kCell / 2);
          const double south = std::max(0.0, kCell * vy - kCell / 2);
          const double north = std::min(kLandblock, kCell * vy + kCell / 2);
          // The north-west corner is the rectangle's top-left, because the picture's y runs south.
          const auto [px, py] = layout_.point(landblock.id, west, north);
          const std::string fill = kHeightRamp.at(t);
          svg_.element("rect", {{"x", px},
                                {"y", py},
                                {"width", east - west},
                                {"height", north - south},
                                {"fill", fill}});
        }
      }
    }
    svg_.close("g");
  }

  void roads() {
    svg_.open("g", {{"id", "roads"}, {"class", "road"}, {"shape-rendering", "crispEdges"}});
    for (const MapLandblock& landblock : map_.landblocks) {
      for (std::size_t bit = 0; bit < 64; ++bit) {
        if ((landblock.road_cells >> bit & 1) == 0) continue;
        // Undoes bit = 8·qx + qy. For example, bit 10 is qx 1, qy 2, the cell spanning local x
        // 24–48 and y 48–72; its top-left is at local y (qy + 1)·24.
        const double qx = static_cast<double>(bit / 8);
        const double qy = static_cast<double>(bit % 8);
        const auto [px, py] = layout_.point(landblock.id, qx * kCell, (qy + 1) * kCell);
        svg_.element("rect", {{"x", px}, {"y", py}, {"width", kCell}, {"height", kCell}});
      }
    }
    svg_.close("g");
  }

  void buildings() {
    svg_.open("g", {{"id", "buildings"}, {"class", "building"}, {"stroke-width", 2.0}});
    for (const MapLandblock& landblock : map_.landblocks) {
      for (const scenery::Footprint& footprint : landblock.buildings) {
        const double values[] = {footprint.min_x, footprint.min_y, footprint.max_x,
                                 footprint.max_y};
        // Footprints with a non-finite or inverted bound are left out, so that no rect gets a NaN
        // or negative size.
        if (!std::all_of(std::begin(values), std::end(values),
                         [](double v) { return std::isfinite(v); }) ||
            footprint.min_x > footprint.max_x || footprint.min_y > footprint.max_y) {
          continue;
        }
        const auto [px, py] = layout_.point(landblock.id, footprint.min_x, footprint.max_y);
        svg_.element("rect", {{"x", px},
                              {"y", py},
                              {"width", footprint.max_x - footprint.min_x},
                              {"height", footprint.max_y - footprint.min_y}});
      }
    }
    svg_.close("g");
  }

  void density() {
    const std::uint64_t most = density_max();
    svg_.open("g", {{"id", "density"}, {"shape-rendering", "crispEdges"}});
    for (const MapLandblock& landblock : map_.landblocks) {
      const auto [x0, y0] = corner(landblock.id);
      // Grey only when the landblock has neither terrain nor placements. A landblock with
      // placements but no terrain is still coloured by its count.
      if (!landblock.heights && landblock.placement_count == 0) {
        no_terrain(x0, y0);
        continue;
      }
      // Each landblock's count is taken as a share of the maximum, e.g. 300 of 1,200 gives t =
      // 0.25; a zero maximum colours all landblocks at t = 0.
      const double t =
          most > 0 ? static_cast<double>(landblock.placement_count) / static_cast<double>(most)
                   : 0.0;
      const std::string fill = kDensityRamp.at(t);
      svg_.element(
          "rect",
          {{"x", x0}, {"y", y0}, {"width", kLandblock}, {"height", kLandblock}, {"fill", fill}});
    }
    svg_.close("g");
  }

  // Landblock outlines with their ids; an overview labels and outlines every `step`-th.
  void grid() {
    // Column and row count from the map's west edge and its northern row, the same way
    // MapLayout::point does, so the outlined blocks start at the top-left corner.
    const unsigned step = map_.overview ? overview_step() : 1;
    const std::uint16_t x_first = map_.rectangle.first >> 8;
    const std::uint16_t y_last = map_.rectangle.last & 0xFF;
    svg_.open("g", {{"id", "grid"}, {"class", "grid"}, {"stroke-width", 1.0 * k_}});
    for (const MapLandblock& landblock : map_.landblocks) {
      const std::size_t column = static_cast<std::size_t>((landblock.id >> 8) - x_first);
      const std::size_t row = static_cast<std::size_t>(y_last - (landblock.id & 0xFF));
      // Only every step-th landblock in both directions gets an outline, step × step landblocks
      // wide, and a label. With step 1, each landblock gets both.
      if (column % step != 0 || row % step != 0) continue;
      const auto [x0, y0] = corner(landblock.id);
      svg_.element(
          "rect",
          {{"x", x0}, {"y", y0}, {"width", kLandblock * step}, {"height", kLandblock * step}});
    }
    svg_.close("g");
    // Overview labels grow with the text scale; detailed labels keep 14 units, the same size in
    // every landblock.
    const double font = map_.overview ? 12 * k_ : 14.0;
    svg_.open("g", {{"id", "landblock-ids"}, {"font-size", font}});
    for (const MapLandblock& landblock : map_.landblocks) {
      const std::size_t column = static_cast<std::size_t>((landblock.id >> 8) - x_first);
      const std::size_t row = static_cast<std::size_t>(y_last - (landblock.id & 0xFF));
      if (column % step != 0 || row % step != 0) continue;
      const auto [x0, y0] = corner(landblock.id);
      svg_.text_element("text", {{"x", x0 + font * 0.8}, {"y", y0 + font * 1.7}},
                        hex4(landblock.id));
    }
    svg_.close("g");
  }

  // Grid lines of an overview every so many landblocks: at most 16 along the longer side.
  unsigned overview_step() const {
    // Doubles the step until at most 16 outlines fit along the longer side. For example, 100
    // landblocks: 100, 50 and 25 are above 16, so the step becomes 8, and 100 / 8 = 12.
    const unsigned longer = std::max(map_.rectangle.width(), map_.rectangle.height());
    unsigned step = 1;
    while (longer / step > 16) step *= 2;
    return step;
  }

  // A triangle around the placement's position, pointing along its heading.
  std::string glyph_path(std::uint16_t id, const MapPlacement& placement) const {
    // The size is 5 units per unit of scale, with scale held to 0.3–3 (1.5 to 15 units); a
    // non-finite scale or heading falls back to 1 or 0.
    double size = std::isfinite(placement.scale) ? std::clamp(placement.scale, 0.3, 3.0) : 1.0;
    size *= 5.0;
    const double heading = std::isfinite(placement.heading) ? placement.heading : 0.0;
    const double c = std::cos(heading);
    const double s = std::sin(heading);
    const auto [px, py] = layout_.point(id, clamp_local(placement.x), clamp_local(placement.y));
    std::string d;
    // The corners in the glyph's own frame: the tip lies ahead along the heading and two back
    // corners sit either side, making a narrow triangle.
    const double corners[3][2] = {{1.0, 0.0}, {-0.5, 0.6}, {-0.5, -0.6}};
    for (std::size_t i = 0; i < 3; ++i) {
      const double u = corners[i][0] * size;
      const double v = corners[i][1] * size;
      d += i == 0 ? "M" : "L";
      d += format_number(px + (c * u - s * v));
      d += ' ';
      // Rotates (u, v) by the heading and then subtracts the y part, because picture y runs south
      // while local y runs north; a counter-clockwise heading therefore still turns
      // counter-clockwise on screen. For example, heading π/2 with size 5 puts the tip 5 units
      // straight up.
      d += format_number(py - (s * u + c * v));
    }
    d += "Z";
    return d;
  }

  void placements() {
    svg_.open("g", {{"id", "placements"}, {"stroke-width", 0.4}});
    for (const MapLandblock& landblock : map_.landblocks) {
      for (const MapPlacement& placement : landblock.placements) {
        // A placement the other bake lacks keeps its kind's fill and gains a red outline.
        std::string css = kind_class(placement.obj_id);
        if (placement.differs) css += " changed";
        const std::string d = glyph_path(landblock.id, placement);
        svg_.open("path", {{"class", css}, {"d", d}});
        // The title child carries the bake's line as hover text.
        svg_.text_element("title", {}, placement.line);
        svg_.close("path");
      }
    }
    svg_.close("g");
    if (!map_.compared) return;
    // The other bake's extra placements are drawn after this bake's, as cyan outlines over them.
    svg_.open("g", {{"id", "other-placements"}, {"stroke-width", 1.5}});
    for (const MapLandblock& landblock : map_.landblocks) {
      for (const MapPlacement& placement : landblock.other_placements) {
        const std::string d = glyph_path(landblock.id, placement);
        svg_.open("path", {{"class", "other-placement"}, {"d", d}});
        svg_.text_element("title", {}, "only in the other bake: " + placement.line);
        svg_.close("path");
      }
    }
    svg_.close("g");
  }

  void drift_marks() {
    if (!map_.compared) return;
    if (map_.overview) {
      drift_dots();
      return;
    }
    // The frame is inset by its half stroke width, so its outer edge lies on the landblock's edge.
    // For example, k_ = 1 gives inset 4 and stroke 8, covering 0–8 and 184–192. The min caps the
    // inset at 16 on large maps.
    const double inset = 4.0 * std::min(k_, 4.0);
    svg_.open("g", {{"id", "drift"}, {"class", "drift"}, {"stroke-width", 2 * inset}});
    for (const MapLandblock& landblock : map_.landblocks) {
      if (landblock.drift == LandblockDrift::kNone) continue;
      const auto [x0, y0] = corner(landblock.id);
      // Both one-sided states draw as the dashed "missing" frame; only the title text tells them
      // apart.
      const bool missing = landblock.drift != LandblockDrift::kDrifted;
      svg_.open("rect", {{"class", missing ? "missing" : "drifted"},
                         {"x", x0 + inset},
                         {"y", y0 + inset},
                         {"width", kLandblock - 2 * inset},
                         {"height", kLandblock - 2 * inset}});
      std::string what = hex4(landblock.id);
      switch (landblock.drift) {
        case LandblockDrift::kDrifted: what += ": the bakes differ"; break;
        case LandblockDrift::kMissingHere: what += ": only the other bake holds it"; break;
        case LandblockDrift::kMissingThere: what += ": the other bake lacks it"; break;
        case LandblockDrift::kNone: break;
      }
      svg_.text_element("title", {}, what);
      svg_.close("rect");
    }
    svg_.close("g");
  }

  // An overview marks each landblock that differs with a dot of the same size on screen
  // whatever the map's size (6 pixels across as displayed), so that none is lost: a frame
  // inside a landblock would shrink with it.
  void drift_dots() {
    // Dividing by display_scale keeps the dot 6 pixels across as shown. For example, display_scale
    // 0.25 gives a radius of 12 units, which shows as 3 pixels.
    const double radius = 3.0 / layout_.display_scale;
    svg_.open("g", {{"id", "drift"}, {"class", "drift-dots"}});
    for (const MapLandblock& landblock : map_.landblocks) {
      if (landblock.drift == LandblockDrift::kNone) continue;
      const auto [x0, y0] = corner(landblock.id);
      const bool missing = landblock.drift != LandblockDrift::kDrifted;
      svg_.open("circle", {{"class", missing ? "drift-dot missing-dot" : "drift-dot"},
                           {"cx", x0 + kLandblock / 2},
                           {"cy", y0 + kLandblock / 2},
                           {"r", radius}});
      svg_.text_element(
          "title", {},
          hex4(landblock.id) + (missing ? ": only one bake holds it" : ": the bakes differ"));
      svg_.close("circle");
    }
    svg_.close("g");
  }

  // A swatch and its words, one row of the legend.
  void legend_row(double& y, std::string_view words,
                  const std::function<void(double, double)>& swatch) {
    // Rows stack downward from y, which the caller passes by reference; each row moves it 26 k_
    // further down.
    const double x = legend_x();
    swatch(x, y);
    svg_.text_element("text", {{"x", x + 30 * k_}, {"y", y + 14 * k_}, {"font-size", 14 * k_}},
                      words);
    y += 26 * k_;
  }

  double legend_x() const { return layout_.left + layout_.map_width + 24 * k_; }

  void ramp_bar(double& y, const Ramp& ramp, std::string_view id, std::string_view heading,
                const std::string& top_label, const std::string& bottom_label) {
    const double x = legend_x();
    svg_.text_element("text", {{"x", x}, {"y", y + 14 * k_}, {"font-size", 16 * k_}}, heading);
    y += 24 * k_;
    svg_.open("defs");
    // The gradient runs from the bottom (y1 = 1) to the top (y2 = 0), so the low label goes at the
    // bottom and the high one at the top. Its stops are the ramp's own, so the bar matches
    // Ramp::at.
    svg_.open("linearGradient", {{"id", id}, {"x1", 0.0}, {"y1", 1.0}, {"x2", 0.0}, {"y2", 0.0}});
    for (double t : {0.0, 0.5, 1.0}) {
      const std::string colour = ramp.at(t);
      svg_.element("stop", {{"offset", t}, {"stop-color", colour}});
    }
    svg_.close("linearGradient");
    svg_.close("defs");
    const std::string fill = "url(#" + std::string(id) + ")";
    svg_.element("rect", {{"x", x},
                          {"y", y},
                          {"width", 24 * k_},
                          {"height", 160 * k_},
                          {"fill", fill},
                          {"stroke", "#263238"},
                          {"stroke-width", k_}});
    svg_.text_element("text", {{"x", x + 32 * k_}, {"y", y + 12 * k_}, {"font-size", 14 * k_}},
                      top_label);
    svg_.text_element("text", {{"x", x + 32 * k_}, {"y", y + 160 * k_}, {"font-size", 14 * k_}},
                      bottom_label);
    y += 180 * k_;
  }

  void legend() {
    double y = layout_.top;
    svg_.open("g", {{"id", "legend"}});
    if (map_.overview) {
      const std::uint64_t most = density_max();
      // The labels come from density_max() and height_range(), the same values the layers coloured
      // by, so the legend states the scale the map actually uses.
      ramp_bar(y, kDensityRamp, "density-ramp", "Placements per landblock",
               thousands(most) + (scales_.density_max ? " or more" : ""), "0");
    } else {
      const auto [low, high] = height_range();
      ramp_bar(y, kHeightRamp, "height-ramp", "Terrain height", height_text(high),
               height_text(low));
      const double side = 20 * k_;
      legend_row(y, "road cell", [&](double x, double top) {
        svg_.element("rect",
                     {{"class", "road"}, {"x", x}, {"y", top}, {"width", side}, {"height", side}});
      });
      legend_row(y, "building footprint", [&](double x, double top) {
        svg_.element("rect", {{"class", "building"},
                              {"x", x},
                              {"y", top},
                              {"width", side},
                              {"height", side},
                              {"stroke-width", 2 * k_}});
      });
      // Makes a swatch drawer for a class: a triangle pointing right, like a placement with
      // heading 0, filling the square of side `side`. Its lambdas capture `side` and this by
      // reference and are only called while legend() runs.
      const auto glyph = [&](const char* css) {
        return [&, css](double x, double top) {
          const double r = side / 2;
          std::string d = "M";
          d.append(format_number(x + 2 * r)).append(" ").append(format_number(top + r));
          d.append("L").append(format_number(x)).append(" ").append(format_number(top));
          d.append("L").append(format_number(x)).append(" ").append(format_number(top + 2 * r));
          d.append("Z");
          svg_.element("path", {{"class", css}, {"d", d}, {"stroke-width", 0.8 * k_}});
        };
      };
      // The legend-glyph class has no rule in kStyle, so these swatches lack the black outline
      // that placements get.
      legend_row(y, "graphics object (0x01…)", glyph("gfx legend-glyph"));
      legend_row(y, "setup model (0x02…)", glyph("setup legend-glyph"));
      if (map_.compared) {
        legend_row(y, "placement only in this bake", glyph("gfx changed"));
        legend_row(y, "placement only in the other bake", glyph("other-placement"));
      }
      legend_row(y, "no terrain record", [&](double x, double top) {
        svg_.element(
            "rect",
            {{"class", "no-terrain"}, {"x", x}, {"y", top}, {"width", side}, {"height", side}});
      });
    }
    if (map_.compared) {
      const double side = 20 * k_;
      // A small copy of the drift frame at swatch size: inset 2 k_ with a stroke of 4 k_, so it
      // reaches the swatch's edge the same way.
      const auto frame = [&](const char* css) {
        return [&, css](double x, double top) {
          svg_.element("rect", {{"class", css},
                                {"x", x + 2 * k_},
                                {"y", top + 2 * k_},
                                {"width", side - 4 * k_},
                                {"height", side - 4 * k_},
                                {"stroke-width", 4 * k_}});
        };
      };
      const auto dot = [&](const char* css) {
        return [&, css](double x, double top) {
          svg_.element("circle", {{"class", css},
                                  {"cx", x + side / 2},
                                  {"cy", top + side / 2},
                                  {"r", side / 3},
                                  {"stroke-width", k_}});
        };
      };
      if (map_.overview) {
        legend_row(y, "landblock that differs", dot("drift-dot"));
        legend_row(y, "landblock only one bake holds", dot("drift-dot missing-dot"));
      } else {
        legend_row(y, "landblock that differs", frame("drift"));
        legend_row(y, "landblock only one bake holds", frame("drift missing"));
      }
    }
    svg_.close("g");
  }

  // One landblock long, or a power of two of them for wide maps, with a tick at every cell or
  // landblock.
  void scale_bar() {
    // Picks the largest power of two whose double still fits in a quarter of the map's width, so
    // the bar stays short. Widths of 7, 13 and 100 landblocks give 1, 2 and 16 landblocks.
    const unsigned width = map_.rectangle.width();
    unsigned landblocks = 1;
    while (landblocks * 2 <= width / 4) landblocks *= 2;
    const double length = kLandblock * landblocks;
    const double x = layout_.left;
    const double y = layout_.top + layout_.map_height + 34 * k_;
    svg_.open("g", {{"id", "scale-bar"}, {"stroke", "#212121"}, {"stroke-width", 2 * k_}});
    svg_.element("line", {{"x1", x}, {"y1", y}, {"x2", x + length}, {"y2", y}});
    // One landblock gets a tick per cell (nine ticks, 24 units apart); longer bars get one tick
    // per landblock.
    const double tick = landblocks == 1 ? kCell : kLandblock;
    // The half-unit slack lets the final tick at the bar's end survive floating-point sums; that
    // tick and the first are drawn twice as tall.
    for (double at = 0.0; at <= length + 0.5; at += tick) {
      const double high = at == 0.0 || at >= length - 0.5 ? 10 * k_ : 5 * k_;
      svg_.element("line", {{"x1", x + at}, {"y1", y - high}, {"x2", x + at}, {"y2", y}});
    }
    std::string words = thousands(static_cast<std::uint64_t>(length)) +
                        " units = " + std::to_string(landblocks) +
                        (landblocks == 1 ? " landblock of 8 × 8 cells" : " landblocks");
    // The text turns the group's stroke off so that it is drawn filled only.
    svg_.text_element("text",
                      {{"x", x + length + 12 * k_},
                       {"y", y + 5 * k_},
                       {"font-size", 14 * k_},
                       {"stroke", "none"}},
                      words);
    svg_.close("g");
  }

  // References to the caller's objects: render_map_svg builds and draws a Drawing in one
  // expression, so these never outlive what they refer to.
  const MapArea& map_;
  const MapCaption& caption_;
  const MapScales& scales_;
  MapLayout layout_;
  double k_;
  SvgWriter svg_;
};

}  // namespace

// Columns count eastward from the rectangle's first landblock and rows southward from its last, so
// the highest y is drawn on top. Local y is flipped within the square. For example, with a
// rectangle from 0x1020 to 0x1222, landblock 0x1121 is column 1, row 1, and its local (0, 0) falls
// at (left + 192, top + 384).
std::pair<double, double> MapLayout::point(std::uint16_t landblock, double x, double y) const {
  const double column = (landblock >> 8) - (rectangle.first >> 8);
  const double row = (rectangle.last & 0xFF) - (landblock & 0xFF);
  return {left + column * kLandblock + x, top + row * kLandblock + (kLandblock - y)};
}

MapLayout map_layout(const area::Rectangle& rectangle) {
  MapLayout layout;
  layout.rectangle = rectangle;
  const double columns = rectangle.width();
  const double rows = rectangle.height();
  const double map_width = columns * kLandblock;
  const double map_height = rows * kLandblock;
  layout.map_width = map_width;
  layout.map_height = map_height;
  // The text scale is 1 up to a 13 × 13 map (2,496 units) and grows with the longer side beyond
  // that: 26 landblocks gives k = 2.
  const double k = std::max(1.0, std::max(map_width, map_height) / kRingSide);
  layout.text_scale = k;
  layout.left = 24 * k;
  layout.top = 72 * k;
  const double legend_width = 320 * k;
  const double legend_height = 640 * k;
  layout.width = layout.left + map_width + legend_width + 24 * k;
  // The page fits either the map plus 64 k below it for the scale bar or the 640 k legend,
  // whichever is taller. A 13 × 13 map comes to 2,864 × 2,632 units.
  layout.height = layout.top + std::max(map_height + 64 * k, legend_height);
  // Shrinks the picture as shown so that its longer side is at most 8,192 pixels; smaller pictures
  // show at one pixel per unit.
  layout.display_scale = std::min(1.0, kMaxDisplaySide / std::max(layout.width, layout.height));
  return layout;
}

std::string render_map_svg(const MapArea& map, const MapCaption& caption, const MapScales& scales) {
  // The temporary Drawing is an rvalue, as draw() requires.
  return Drawing(map, caption, scales).draw();
}

}  // namespace ostrevane::map
