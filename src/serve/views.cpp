/*
 * Builds the JSON answers of the API from the World, as compact text made with nlohmann::json.
 * landblock_document and placement_document are shared, so the landblock, placement, pick and
 * placement-search answers have the same shapes; placement_document gathers a line's members, the
 * scene its source vertex chose, the model record, the nearest building within a cell and, when
 * two bakes are compared, the differing members. Every lookup of a landblock's detail goes through
 * detail_of, which turns a load failure into a 500; other refusals are 404, 400, 422 or 413.
 * world_json and drift_json cannot fail.
 */
#include "serve/views.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <numbers>

#include "inspect/record_json.h"
#include "inspect/record_kind.h"
#include "landblock_files/landblock_file.h"
#include "landblock_files/placement_line_view.h"
#include "scenery/scene_choice.h"
#include "serve/internal/tile_render.h"
#include "serve/route.h"

namespace ostrevane::serve {

namespace {

using nlohmann::json;

// Always "0x" and eight uppercase digits: 0x1000022 becomes "0x01000022"; the ten characters fit
// the 16-byte buffer.
std::string hex8(std::uint32_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", id);
  return text;
}

std::string landblock_name(std::uint16_t id) { return landblock_files::landblock_name(id); }

// A number for JSON: null when not finite (JSON has no NaN).
json number(double value) { return std::isfinite(value) ? json(value) : json(nullptr); }

// The fallback after the switch answers only a value outside the enumerators.
const char* drift_name(map::LandblockDrift drift) {
  switch (drift) {
    case map::LandblockDrift::kNone: return "none";
    case map::LandblockDrift::kDrifted: return "drifted";
    case map::LandblockDrift::kMissingHere: return "only in the other bake";
    case map::LandblockDrift::kMissingThere: return "missing from the other bake";
  }
  return "none";
}

json footprint_json(const scenery::Footprint& f) {
  return {{"min_x", number(f.min_x)},
          {"min_y", number(f.min_y)},
          {"max_x", number(f.max_x)},
          {"max_y", number(f.max_y)}};
}

[[nodiscard]] std::expected<std::shared_ptr<const LandblockDetail>, ViewError> detail_of(
    World& world, std::uint16_t id) {
  // The load's error report becomes a 500 message; on success the shared pointer is moved out.
  auto detail = world.detail(id);
  if (!detail) return std::unexpected(ViewError{500, detail.error().report()});
  return std::move(*detail);
}

// The record as JSON, or an object saying why it cannot be shown.
json record_or_reason(const World& world, std::uint32_t id) {
  // A record that cannot be shown yields an object with an "error" member inside the enclosing
  // document, so a placement still answers when its model does not.
  auto text = record_json(world, id);
  if (!text) return {{"error", text.error().message}};
  // Parsed without exceptions: text that is not JSON gives a discarded value instead of throwing
  // out of the view.
  return json::parse(*text, nullptr, false);
}

// The distance from a point to a rectangle (0 inside).
double distance_to(const scenery::Footprint& f, double x, double y) {
  // The gap on each axis, 0 when the point lies within that axis's range, combined by hypot:
  // footprint x 10 to 20, y 10 to 20 and point (25, 14) give 5.
  const double dx = std::max({static_cast<double>(f.min_x) - x, 0.0, x - f.max_x});
  const double dy = std::max({static_cast<double>(f.min_y) - y, 0.0, y - f.max_y});
  return std::hypot(dx, dy);
}

json placement_values(std::string_view line) {
  // A line that does not parse gives an empty object, so later member lookups just find nothing.
  auto view = landblock_files::parse_placement_line(line);
  json values = json::object();
  if (!view) return values;
  for (const landblock_files::MemberText& member : landblock_files::members(*view)) {
    // Values stay text; a key that appears twice keeps its last value.
    values[std::string(member.key)] = std::string(member.text);
  }
  return values;
}

json landblock_document(const World& world, const LandblockDetail& detail) {
  const map::MapLandblock& m = detail.map;
  json buildings = json::array();
  for (const Building& building : detail.buildings) {
    buildings.push_back(
        {{"model", hex8(building.model_id)}, {"footprint", footprint_json(building.footprint)}});
  }
  json skipped = json::array();
  for (const SkippedRecord& record : detail.skipped) {
    skipped.push_back({{"kind", record.kind}, {"id", hex8(record.id)}, {"reason", record.reason}});
  }
  json document = {{"kind", "landblock"},
                   {"id", landblock_name(m.id)},
                   {"terrain", m.heights.has_value()},
                   {"baked", m.baked},
                   {"placements", m.placement_count},
                   {"malformed_lines", m.malformed_lines},
                   {"road_cells", std::popcount(m.road_cells)},
                   {"buildings", std::move(buildings)},
                   {"skipped", std::move(skipped)}};
  if (m.heights) {
    // Lowest and highest of the stored vertex heights.
    const auto [low, high] = std::minmax_element(m.heights->begin(), m.heights->end());
    document["height"] = {{"low", number(*low)}, {"high", number(*high)}};
  }
  // Drift fields appear only when a second bake is compared.
  if (world.compared()) {
    document["drift"] = drift_name(m.drift);
    document["drifted_placements"] = detail.drifted.size();
    document["drift_magnitude"] = number(detail.drift_magnitude);
  }
  return document;
}

// The other bake's counterpart of a placement line: the same line when it holds it, else the
// unpaired line of the same key.
std::optional<std::string> counterpart(const LandblockDetail& detail,
                                       const map::MapPlacement& placement) {
  // A placement that does not differ has the same line in the other bake, so its own text is the
  // answer.
  if (!placement.differs) return placement.line;
  const auto key = placement_key(placement.line);
  // A line with no key cannot be paired; otherwise the first other-bake line with the same key is
  // taken.
  if (!key) return std::nullopt;
  for (const map::MapPlacement& other : detail.map.other_placements) {
    if (placement_key(other.line) == key) return other.line;
  }
  return std::nullopt;
}

json placement_document(World& world, const LandblockDetail& detail, std::size_t index,
                        bool only_other) {
  const std::uint16_t id = detail.map.id;
  // index must be in range for the list chosen; placement_json checks it and pick_json only passes
  // indices it iterated.
  const map::MapPlacement& placement =
      only_other ? detail.map.other_placements[index] : detail.map.placements[index];
  json values = placement_values(placement.line);
  json document = {{"kind", "placement"},
                   {"landblock", landblock_name(id)},
                   {"text", placement.line},
                   {"values", values},
                   {"x", number(placement.x)},
                   {"y", number(placement.y)},
                   {"heading_degrees", number(placement.heading * 180.0 / std::numbers::pi)},
                   {"scale", number(placement.scale)}};
  if (only_other) {
    document["only_in_other_bake"] = true;
  } else {
    // Only this bake's placements have a 1-based line; other-bake placements are not addressable
    // by line.
    document["line"] = index + 1;
  }
  // the scene its source vertex chose
  const auto member = [&values](const char* key) {
    // A member that is missing or not plain decimal reads as nothing.
    return values.contains(key) ? parse_decimal(values[key].get<std::string>()) : std::nullopt;
  };
  // 9 stands for no vertex, since vertices run 0 to 8; the scene is looked up only when both are
  // below 9 and terrain words exist.
  const std::uint32_t vx = member("source_cell_x").value_or(9);
  const std::uint32_t vy = member("source_cell_y").value_or(9);
  document["source_vertex"] = {{"x", vx}, {"y", vy}};
  if (detail.terrain_words && vx < 9 && vy < 9) {
    if (auto scene = scenery::vertex_scene(world.inputs().region, id, vx, vy,
                                           (*detail.terrain_words)[vx * 9 + vy])) {
      document["scene"] = hex8(*scene);
    }
  }
  document["model"] = record_or_reason(world, placement.obj_id);
  // the nearest building, within a cell: the one the bake kept it clear of
  const Building* nearest = nullptr;
  // One cell, 24 units. The <= lets a later building at equal distance replace an earlier one, and
  // a placement inside a footprint has distance 0.
  double nearest_distance = 24.0;
  for (const Building& building : detail.buildings) {
    const double d = distance_to(building.footprint, placement.x, placement.y);
    if (d <= nearest_distance) {
      nearest = &building;
      nearest_distance = d;
    }
  }
  if (nearest != nullptr) {
    document["building"] = {{"model", hex8(nearest->model_id)},
                            {"distance", nearest_distance},
                            {"footprint", footprint_json(nearest->footprint)},
                            {"record", record_or_reason(world, nearest->model_id)}};
  }
  if (world.compared()) {
    std::optional<std::string> other =
        only_other ? std::optional<std::string>() : counterpart(detail, placement);
    json compared = {{"differs", only_other || placement.differs}};
    if (other) {
      compared["other_text"] = *other;
      json differing = json::array();
      const json other_values = placement_values(*other);
      // Only members present in both texts with different values are listed; a member in one text
      // only is not.
      for (auto it = values.begin(); it != values.end(); ++it) {
        if (other_values.contains(it.key()) && other_values[it.key()] != it.value()) {
          differing.push_back(
              {{"member", it.key()}, {"here", it.value()}, {"other", other_values[it.key()]}});
        }
      }
      compared["members"] = std::move(differing);
    }
    document["compared"] = std::move(compared);
  }
  return document;
}

}  // namespace

// Legends come from the same colour functions as the tiles, so the page's keys match what is
// drawn.
std::string world_json(const World& world, const WorldCaption& caption) {
  const auto [low, high] = world.height_range();
  json drift_scale = json::array();
  for (const DriftClass& c : drift_classes()) {
    // Each class's own bound falls in that class, so its colour is the class colour: the max bound
    // gives the fourth, infinity the fifth.
    drift_scale.push_back({{"label", c.label}, {"colour", css_colour(drift_colour(c.up_to))}});
  }
  json density_scale = json::array();
  // Five steps, integer quarters of kDensityScaleMax.
  for (std::uint32_t n : {0u, kDensityScaleMax / 4, kDensityScaleMax / 2, kDensityScaleMax * 3 / 4,
                          kDensityScaleMax}) {
    density_scale.push_back({{"value", n}, {"colour", css_colour(density_colour(n))}});
  }
  json height_scale = json::array();
  for (int i = 0; i <= 4; ++i) {
    // Five heights evenly from low to high: 0 and 200 give 0, 50, 100, 150 and 200.
    const double h = low + (static_cast<double>(high) - low) * static_cast<double>(i) / 4.0;
    height_scale.push_back(
        {{"value", number(h)}, {"colour", css_colour(height_colour(h, {low, high}))}});
  }
  json document = {{"portal", caption.portal},
                   {"cell", caption.cell},
                   {"bake", caption.bake},
                   {"maths", caption.maths},
                   {"run", caption.run},
                   {"compared", world.compared()},
                   {"zoom", {{"overview_max", kMaxOverviewZoom}, {"max", kMaxZoom}}},
                   {"landblock_units", 192},
                   {"density_scale", density_scale},
                   {"height_scale", height_scale},
                   {"drift_scale", drift_scale},
                   {"colours",
                    {{"no_terrain", css_colour(kNoTerrainColour)},
                     {"road", css_colour(kRoadColour)},
                     {"building", css_colour(kBuildingColour)},
                     {"gfx", css_colour(kGfxColour)},
                     {"setup", css_colour(kSetupColour)},
                     {"changed", css_colour(kChangedColour)},
                     {"other_bake", css_colour(kOtherBakeColour)}}},
                   {"survey", {{"done", world.surveyed()}, {"total", kWorldLandblocks}}}};
  // A diff is added only when the caption has one.
  if (caption.diff) document["diff"] = *caption.diff;
  return document.dump();
}

std::expected<std::string, ViewError> landblock_json(World& world, std::uint16_t id) {
  auto detail = detail_of(world, id);
  if (!detail) return std::unexpected(detail.error());
  return landblock_document(world, **detail).dump();
}

std::expected<std::string, ViewError> placement_json(World& world, std::uint16_t landblock,
                                                     std::uint32_t line) {
  auto detail = detail_of(world, landblock);
  if (!detail) return std::unexpected(detail.error());
  // Lines are 1-based: 0 and anything past the count are 404.
  if (line == 0 || line > (*detail)->map.placements.size()) {
    return std::unexpected(ViewError{
        404, landblock_name(landblock) + " has no placement line " + std::to_string(line)});
  }
  return placement_document(world, **detail, line - 1, false).dump();
}

std::expected<std::string, ViewError> pick_json(World& world, double x, double y, double radius) {
  // The landblock under the point, clamped so points outside the world pick the nearest edge
  // landblock. Example: (169.5, 180.25) gives column 169, row 180, id 0xA9B4, and local position
  // (96, 48).
  const int lx = std::clamp(static_cast<int>(std::floor(x)), 0, 255);
  const int ly = std::clamp(static_cast<int>(std::floor(y)), 0, 255);
  const auto id = static_cast<std::uint16_t>(lx << 8 | ly);
  auto detail = detail_of(world, id);
  if (!detail) return std::unexpected(detail.error());
  const double local_x = (x - lx) * 192.0;
  const double local_y = (y - ly) * 192.0;
  // The radius, like x and y, is in landblock units and becomes landblock-local units here.
  const double reach = radius * 192.0;
  double best = std::numeric_limits<double>::infinity();
  std::optional<std::pair<std::size_t, bool>> found;
  // This bake's placements are searched before the other bake's; with the strict < a tie keeps the
  // first found.
  for (bool other : {false, true}) {
    const auto& list = other ? (*detail)->map.other_placements : (*detail)->map.placements;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const double d = std::hypot(list[i].x - local_x, list[i].y - local_y);
      if (d <= reach && d < best) {
        best = d;
        found = {i, other};
      }
    }
  }
  // Nothing within reach answers with the landblock itself.
  if (!found) return landblock_document(world, **detail).dump();
  return placement_document(world, **detail, found->first, found->second).dump();
}

std::expected<std::string, ViewError> record_json(const World& world, std::uint32_t id) {
  // The id alone decides the record kind and so the archive: the two landblock kinds come from the
  // cell archive, all others from the portal archive.
  const auto kind = inspect::record_kind_of_id(id);
  if (!kind) return std::unexpected(ViewError{404, hex8(id) + " is no kind of record shown"});
  const bool in_cell =
      *kind == inspect::RecordKind::kCellLandblock || *kind == inspect::RecordKind::kLandblockInfo;
  const dat::DatDatabase& archive = in_cell ? world.archives().cell : world.archives().portal;
  // Absent records are 404, a failed read 500, an undecodable one 422 and JSON over
  // kMaxRecordJsonBytes 413.
  if (archive.find(id) == nullptr) {
    return std::unexpected(
        ViewError{404, hex8(id) + " is not in the " + (in_cell ? "cell" : "portal") + " archive"});
  }
  auto bytes = archive.get_file(id);
  if (!bytes)
    return std::unexpected(ViewError{500, "fetch " + hex8(id) + ": " + bytes.error().display()});
  auto text = inspect::record_json(*kind, *bytes, inspect::JsonLayout::kCompact);
  if (!text) {
    return std::unexpected(ViewError{422, "decode " + hex8(id) + ": " + text.error().report()});
  }
  if (text->size() > kMaxRecordJsonBytes) {
    return std::unexpected(ViewError{413, hex8(id) + " is too large to show here (" +
                                              std::to_string(text->size()) + " bytes of JSON)"});
  }
  return std::move(*text);
}

std::string drift_json(const World& world) {
  json landblocks = json::array();
  std::size_t listed = 0;
  std::size_t drifted = 0;
  // Scans every landblock but sees only those already summarised; drifted counts all of them while
  // at most kMaxDriftListed are listed, so drifted can exceed the list's length.
  for (std::size_t i = 0; i < kWorldLandblocks; ++i) {
    const LandblockSummary* summary = world.summary_if_ready(static_cast<std::uint16_t>(i));
    if (summary == nullptr || summary->drift == map::LandblockDrift::kNone) continue;
    ++drifted;
    if (listed == kMaxDriftListed) continue;
    ++listed;
    json placements = json::array();
    for (const DriftedPlacement& p : summary->drifted) {
      // Each drifted placement is a compact array: x, y, magnitude and its colour.
      placements.push_back(
          {number(p.x), number(p.y), number(p.magnitude), css_colour(drift_colour(p.magnitude))});
    }
    landblocks.push_back({{"id", landblock_name(static_cast<std::uint16_t>(i))},
                          {"drift", drift_name(summary->drift)},
                          {"magnitude", number(summary->drift_magnitude)},
                          {"colour", css_colour(drift_colour(summary->drift_magnitude))},
                          {"placements", std::move(placements)}});
  }
  return json{{"compared", world.compared()},
              {"surveyed", world.surveyed()},
              {"total", kWorldLandblocks},
              {"drifted", drifted},
              {"landblocks", std::move(landblocks)}}
      .dump();
}

std::expected<std::string, ViewError> search_json(World& world, std::string_view query) {
  while (!query.empty() && query.front() == ' ') query.remove_prefix(1);
  while (!query.empty() && query.back() == ' ') query.remove_suffix(1);
  // After trimming spaces, a colon means XXYY:LINE, answered as the placement itself with
  // placement_json's errors.
  if (const std::size_t colon = query.find(':'); colon != std::string_view::npos) {
    const auto id = parse_landblock_id(query.substr(0, colon));
    const auto line = parse_decimal(query.substr(colon + 1));
    if (!id || !line) {
      return std::unexpected(ViewError{400, "a placement is XXYY:LINE, for example A9B4:12"});
    }
    auto text = placement_json(world, *id, *line);
    if (!text) return std::unexpected(text.error());
    return *text;
  }
  // Checked before model ids: four hexadecimal digits such as A9B4 would also parse as a record
  // id, so they always mean a landblock, and the answer only names it.
  if (const auto id = parse_landblock_id(query)) {
    return json{{"kind", "landblock"}, {"id", landblock_name(*id)}}.dump();
  }
  const auto model = parse_record_id(query);
  if (!model) {
    return std::unexpected(ViewError{
        400, "search for a landblock (A9B4), a placement (A9B4:12) or a model (0x01000022)"});
  }
  json holders = json::array();
  std::size_t count = 0;
  for (std::size_t i = 0; i < kWorldLandblocks; ++i) {
    const LandblockSummary* summary = world.summary_if_ready(static_cast<std::uint16_t>(i));
    if (summary == nullptr ||
        !std::binary_search(summary->models.begin(), summary->models.end(), *model)) {
      continue;
    }
    // Every holder is counted; only the first 100, in id order, are listed.
    if (++count <= 100) holders.push_back(landblock_name(static_cast<std::uint16_t>(i)));
  }
  json document = {
      {"kind", "model"},  {"id", hex8(*model)},           {"landblocks", std::move(holders)},
      {"holding", count}, {"surveyed", world.surveyed()}, {"total", kWorldLandblocks}};
  // where the first of them stands
  if (count > 0) {
    // The first listed holder's name is parsed back into its id to load its detail.
    const auto first = parse_landblock_id(document["landblocks"][0].get<std::string>());
    auto detail = detail_of(world, *first);
    // A failed load leaves "first" out rather than failing the search.
    if (detail) {
      const auto& placements = (*detail)->map.placements;
      for (std::size_t i = 0; i < placements.size(); ++i) {
        // The first placement of that model in line order; its line is 1-based.
        if (placements[i].obj_id != *model) continue;
        document["first"] = {{"landblock", landblock_name(*first)},
                             {"line", i + 1},
                             {"x", number(placements[i].x)},
                             {"y", number(placements[i].y)}};
        break;
      }
    }
  }
  return document.dump();
}

}  // namespace ostrevane::serve
