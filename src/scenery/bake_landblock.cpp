/*
 * Bakes one landblock's scenery. For each terrain vertex it picks a scene from the region's table
 * by the vertex's global position, then runs every object of that scene through a fixed sequence
 * of tests: frequency, skip flag, displaced and quarter-turned position inside the landblock,
 * road, slope, model mesh, then overlap with buildings and with scenery already placed. Objects
 * that pass are appended as Placements in vertex order, then object order. Scenery placed earlier
 * blocks later objects, so that order decides the outcome of every overlap. bake_landblock_impl
 * chooses between two instances of LandblockBake: one reports every step and every drop to a
 * BakeObserver, and the other has those reports compiled out.
 */
#include "scenery/bake_landblock.h"

// clang-format off: the floating-point settings hold from here on, so they come first.
#include "portable_maths/strict_floating_point.h"
// clang-format on

#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "scenery/footprint_index.h"
#include "scenery/height.h"
#include "scenery/internal/position_hash.h"
#include "scenery/internal/saturating_cast.h"
#include "scenery/scene_choice.h"

namespace ostrevane::scenery {
namespace {

// The f32 nearest 0.0174533, widened: the heading is computed in double from this value.
constexpr double kDegreesToRadians = static_cast<double>(0.0174533f);
// The low two bits of a terrain word; on_road counts the position as road when either is set.
constexpr std::uint16_t kRoadBits = 0x3;

// The terrain vertex whose scene is being placed.
struct Vertex {
  // Taken from terrain index i as i / 9 and i % 9, so the terrain holds nine vertices per value of
  // x.
  std::uint32_t x = 0;  // landblock-local indices, 0..8
  std::uint32_t y = 0;
  // 24 times the vertex index, set only once the vertex's scene has objects.
  float origin_x = 0.0f;  // landblock-local position
  float origin_y = 0.0f;
  // Drawn from the vertex's global position; they give the frequency and quadrant draws and seed
  // each object's own draws.
  VertexDraws draws;
};

// What became of an object.
enum class Outcome : std::uint8_t {
  // kPlaced is the only outcome that is not a drop. consider reports no kSkipped step for it,
  // because place reports kPlaced itself.
  kPlaced,
  kFrequency,
  kSkipFlag,
  kOutside,
  kRoad,
  kSlope,
  kNoModel,
  kBuilding,
  kScenery,
};

// kPlaced, and any value outside the enumerators, leave the switch and fall through to the last
// return.
std::string_view reason_of(Outcome outcome) {
  switch (outcome) {
    case Outcome::kPlaced: break;
    case Outcome::kFrequency: return "frequency test failed";
    case Outcome::kSkipFlag: return "skip flag set";
    case Outcome::kOutside: return "outside the landblock";
    case Outcome::kRoad: return "on a road";
    case Outcome::kSlope: return "slope outside the object's limits";
    case Outcome::kNoModel: return "model has no mesh";
    case Outcome::kBuilding: return "overlaps a building";
    case Outcome::kScenery: return "overlaps scenery placed before it";
  }
  return "placed";
}

using Values = std::initializer_list<StepValue>;

// Where a vertex's own steps belong.
StepPlace vertex_place(const Vertex& vertex) {
  // Vertex steps carry no building and no object index.
  return {.building = {}, .vertex_x = vertex.x, .vertex_y = vertex.y, .object = {}};
}

StepValue f32(std::string_view name, float value) { return StepValue::of_float(name, value); }
StepValue f64(std::string_view name, double value) { return StepValue::of_double(name, value); }
StepValue u64(std::string_view name, std::uint64_t value) {
  return StepValue::of_unsigned(name, value);
}
StepValue flag(std::string_view name, bool value) { return StepValue::of_bool(name, value); }

// The spans view the backing arrays of the two initializer_lists, which live only until emit
// returns, so observer.step must not keep them after the call.
void emit(BakeObserver& observer, const StepPlace& place, std::string_view name,
          std::string_view function, Values inputs, Values results) {
  observer.step(BakeStep{.place = place,
                         .name = name,
                         .function = function,
                         .inputs = std::span(inputs.begin(), inputs.size()),
                         .results = std::span(results.begin(), results.size())});
}

// kObserved: whether an observer listens. The bake without one is its own instance, compiled
// without a trace of the observer: it costs nothing when no one listens.
template <bool kObserved>
class LandblockBake {
 public:
  // landblock_id_ keeps the upper half of the key: 0x12340000 gives 0x1234. The same span feeds
  // both the index buildings_, used for the overlap test, and building_list_, used only to name
  // the first overlapped building in reports.
  LandblockBake(const formats::CellLandblock& landblock, std::uint32_t landblock_key,
                const VertexHeights& heights, MeshLookup mesh_lookup,
                std::span<const Footprint> building_footprints, bool use_slope_and_bilinear,
                const MathsLibrary& maths, std::vector<Placement>& placements,
                BakeObserver* observer)
      : landblock_(landblock),
        landblock_id_(landblock_key >> 16),
        heights_(heights),
        mesh_lookup_(mesh_lookup),
        building_list_(building_footprints),
        buildings_(building_footprints),
        use_slope_and_bilinear_(use_slope_and_bilinear),
        maths_(maths),
        placements_(placements),
        observer_(observer) {}

  // Places object `index` of the vertex's scene, or drops it.
  void consider(const formats::ObjectDesc& object, std::uint32_t index, const Vertex& vertex) {
    // The outcome is computed the same way in both instances; only the observed one reports drops.
    const Outcome outcome = place(object, index, vertex);
    if constexpr (kObserved) {
      if (outcome == Outcome::kPlaced) return;
      emit(*observer_, object_place(vertex, index), step_name::kSkipped, {}, {},
           {StepValue::of_text("reason", reason_of(outcome))});
    }
  }

 private:
  Outcome place(const formats::ObjectDesc& object, std::uint32_t index, const Vertex& vertex);
  bool on_road(float px, float py) const;

  static StepPlace object_place(const Vertex& vertex, std::uint32_t index) {
    return {.building = {}, .vertex_x = vertex.x, .vertex_y = vertex.y, .object = index};
  }

  const formats::CellLandblock& landblock_;
  std::uint32_t landblock_id_;
  const VertexHeights& heights_;
  MeshLookup mesh_lookup_;
  std::span<const Footprint> building_list_;
  FootprintIndex buildings_;
  bool use_slope_and_bilinear_;
  const MathsLibrary& maths_;
  std::vector<Placement>& placements_;
  BakeObserver* observer_;
  // footprints of placements_, which never overlap one another
  FootprintIndex placed_{FootprintIndex::Overlapping::kNever};
};

template <bool kObserved>
Outcome LandblockBake<kObserved>::place(const formats::ObjectDesc& object, std::uint32_t index,
                                        const Vertex& vertex) {
  const VertexDraws& draws = vertex.draws;
  // NaN frequency fails the test and is never placed
  const bool frequent = static_cast<double>(object.frequency) > draws.frequency;
  if constexpr (kObserved) {
    emit(*observer_, object_place(vertex, index), step_name::kFrequency, {},
         {f32("frequency", object.frequency), f64("draw", draws.frequency)},
         {flag("passed", frequent)});
  }
  if (!frequent) return Outcome::kFrequency;
  if constexpr (kObserved) {
    emit(*observer_, object_place(vertex, index), step_name::kSkipFlag, {},
         {u64("skip_flag", object.skip_flag)}, {flag("passed", object.skip_flag == 0)});
  }
  if (object.skip_flag != 0) return Outcome::kSkipFlag;

  // displacement in double, one rounding to f32; a NaN displacement takes the displaced path
  float dx = object.frame.origin.x;
  // A displacement of zero or less keeps the origin. A positive one adds displace_x times an
  // object draw salted for x, so each axis has its own draw.
  if (!(object.displace_x <= 0.0f)) {
    dx = static_cast<float>(static_cast<double>(object.frame.origin.x) +
                            static_cast<double>(object.displace_x) *
                                draws.object_draw(index, kSaltDisplaceX));
  }
  float dy = object.frame.origin.y;
  if (!(object.displace_y <= 0.0f)) {
    dy = static_cast<float>(static_cast<double>(object.frame.origin.y) +
                            static_cast<double>(object.displace_y) *
                                draws.object_draw(index, kSaltDisplaceY));
  }
  if constexpr (kObserved) {
    emit(*observer_, object_place(vertex, index), step_name::kOffset, {},
         {f32("origin_x", object.frame.origin.x), f32("origin_y", object.frame.origin.y),
          f32("displace_x", object.displace_x), f32("displace_y", object.displace_y),
          u64("hash_x", draws.object_hash(index, kSaltDisplaceX)),
          f64("draw_x", draws.object_draw(index, kSaltDisplaceX)),
          u64("hash_y", draws.object_hash(index, kSaltDisplaceY)),
          f64("draw_y", draws.object_draw(index, kSaltDisplaceY))},
         {f32("dx", dx), f32("dy", dy)});
  }

  // quarter turns of the offset, chosen once per vertex
  float ox = dx;
  float oy = dy;
  // The vertex's quadrant draw turns every object's offset by the same quarter turns. For example,
  // quadrant 0.8 and offset (3, 1) give (1, -3), 0.6 gives (-3, -1), 0.3 gives (-1, 3), and below
  // 0.25 the offset is unchanged.
  if (draws.quadrant >= 0.75) {
    ox = dy;
    oy = -dx;
  } else if (draws.quadrant >= 0.5) {
    ox = -dx;
    oy = -dy;
  } else if (draws.quadrant >= 0.25) {
    ox = -dy;
    oy = dx;
  }
  if constexpr (kObserved) {
    emit(*observer_, object_place(vertex, index), step_name::kQuadrant, {},
         {f64("quadrant", draws.quadrant), f32("dx", dx), f32("dy", dy)},
         {f32("ox", ox), f32("oy", oy)});
  }

  // bounds: 0 and 192 are inside; a NaN position fails no test and goes on
  const float px = ox + vertex.origin_x;
  const float py = oy + vertex.origin_y;
  // Positions are landblock-local, so the vertex origin is added to the turned offset before the
  // test.
  const bool outside = px > kLandblockSize || px < 0.0f || py < 0.0f || py > kLandblockSize;
  if constexpr (kObserved) {
    emit(*observer_, object_place(vertex, index), step_name::kPosition, {},
         {f32("ox", ox), f32("oy", oy), f32("origin_x", vertex.origin_x),
          f32("origin_y", vertex.origin_y)},
         {f32("x", px), f32("y", py), flag("inside", !outside)});
  }
  if (outside) return Outcome::kOutside;

  const bool road = on_road(px, py);
  if constexpr (kObserved) {
    emit(*observer_, object_place(vertex, index), step_name::kRoad, {},
         {f32("x", px), f32("y", py)}, {flag("on_road", road)});
  }
  if (road) return Outcome::kRoad;

  float z;
  // Only with use_slope_and_bilinear is there a slope test, and then height comes from bilinear
  // interpolation; otherwise height comes from the plane of the triangle holding the position,
  // which depends on the landblock id.
  if (use_slope_and_bilinear_) {
    const float gradient = slope_gradient(heights_, px, py);
    const float slope = maths_.atanf(gradient);
    // Written as a negation so that a NaN slope, or a NaN limit, fails both comparisons and passes
    // the test.
    const bool within = !(object.min_slope > slope || slope > object.max_slope);
    if constexpr (kObserved) {
      emit(*observer_, object_place(vertex, index), step_name::kSlope, "atanf",
           {f32("x", gradient)}, {f32("slope", slope)});
      emit(*observer_, object_place(vertex, index), step_name::kSlopeTest, {},
           {f32("min_slope", object.min_slope), f32("slope", slope),
            f32("max_slope", object.max_slope)},
           {flag("passed", within)});
    }
    if (!within) return Outcome::kSlope;
    z = bilinear_height_from_grid(heights_, px, py);
  } else {
    z = triangle_plane_height_from_grid(heights_, landblock_id_, px, py);
  }
  if constexpr (kObserved) {
    emit(*observer_, object_place(vertex, index), step_name::kHeight, {},
         {f32("x", px), f32("y", py), flag("bilinear", use_slope_and_bilinear_)}, {f32("z", z)});
  }

  // heading in double from degrees, one rounding to f32; a NaN limit takes the drawn path
  float heading = 0.0f;
  // The heading is max_rotation times an object draw, in degrees, turned into radians. For
  // example, max_rotation 360 with a draw of 0.5 gives 180 degrees, about 3.1416 radians.
  if (!(object.max_rotation <= 0.0f)) {
    heading = static_cast<float>(
        (static_cast<double>(object.max_rotation) * draws.object_draw(index, kSaltRotation)) *
        kDegreesToRadians);
  }
  if constexpr (kObserved) {
    emit(*observer_, object_place(vertex, index), step_name::kHeading, {},
         {f32("max_rotation", object.max_rotation),
          u64("hash", draws.object_hash(index, kSaltRotation)),
          f64("draw", draws.object_draw(index, kSaltRotation))},
         {f32("heading", heading)});
  }

  // log-uniform scale between the bounds, in double, one rounding to f32
  float scale = object.max_scale;
  // Equal bounds skip the draw and pow entirely. Otherwise scale = min * (max / min)^draw: with
  // min 1, max 4 and a draw of 0.5, the power is 2 and the scale 2.
  if (object.min_scale != object.max_scale) {
    const double ratio =
        static_cast<double>(object.max_scale) / static_cast<double>(object.min_scale);
    const double draw = draws.object_draw(index, kSaltScale);
    const double power = maths_.pow(ratio, draw);
    scale = static_cast<float>(power * static_cast<double>(object.min_scale));
    if constexpr (kObserved) {
      emit(*observer_, object_place(vertex, index), step_name::kScaleDraw, "pow",
           {f64("x", ratio), f64("y", draw)}, {f64("power", power)});
      emit(*observer_, object_place(vertex, index), step_name::kScale, {},
           {f32("min_scale", object.min_scale), f32("max_scale", object.max_scale),
            u64("hash", draws.object_hash(index, kSaltScale)), f64("power", power)},
           {f32("scale", scale)});
    }
  } else if constexpr (kObserved) {
    emit(*observer_, object_place(vertex, index), step_name::kScale, {},
         {f32("min_scale", object.min_scale), f32("max_scale", object.max_scale)},
         {f32("scale", scale)});
  }

  // The lookup returns null for a model it cannot supply; a null model and a model with an empty
  // mesh are both dropped as kNoModel.
  const FootprintMesh* mesh = mesh_lookup_(object.object_id);
  const bool has_mesh = mesh != nullptr && !mesh->empty();
  if constexpr (kObserved) {
    emit(*observer_, object_place(vertex, index), step_name::kModel, {},
         {u64("model", object.object_id)}, {flag("has_mesh", has_mesh)});
  }
  if (!has_mesh) return Outcome::kNoModel;

  // footprint of the turned, scaled model at the position, in single precision
  float sin_heading;
  float cos_heading;
  // The sine and cosine of the full heading turn the footprint; the orientation below uses half
  // the heading.
  maths_.sincosf(heading, &sin_heading, &cos_heading);
  const Footprint footprint = turned_footprint(*mesh, cos_heading, sin_heading, scale, px, py);
  if constexpr (kObserved) {
    emit(*observer_, object_place(vertex, index), step_name::kTurn, "sincosf", {f32("x", heading)},
         {f32("sin", sin_heading), f32("cos", cos_heading)});
    emit(*observer_, object_place(vertex, index), step_name::kFootprint, {},
         {f32("cos", cos_heading), f32("sin", sin_heading), f32("scale", scale), f32("x", px),
          f32("y", py)},
         {f32("min_x", footprint.min_x), f32("min_y", footprint.min_y),
          f32("max_x", footprint.max_x), f32("max_y", footprint.max_y)});
  }
  // buildings first, then earlier scenery in placement order
  const bool on_building = buildings_.overlaps_any(footprint);
  if constexpr (kObserved) {
    const std::size_t which = first_overlap(footprint, building_list_);
    if (on_building) {
      emit(*observer_, object_place(vertex, index), step_name::kBuildings, {},
           {u64("buildings", building_list_.size())},
           {flag("overlaps", true), u64("building", which)});
    } else {
      emit(*observer_, object_place(vertex, index), step_name::kBuildings, {},
           {u64("buildings", building_list_.size())}, {flag("overlaps", false)});
    }
  }
  if (on_building) return Outcome::kBuilding;
  // placed_ grows only when an object is placed, so an object can be blocked by scenery placed
  // earlier in the landblock but never by scenery placed after it.
  const bool on_scenery = placed_.overlaps_any(footprint);
  if constexpr (kObserved) {
    if (on_scenery) {
      // the line of the first placement it overlaps, counted from 1
      const std::size_t which = first_overlap(footprint, placed_.footprints());
      emit(*observer_, object_place(vertex, index), step_name::kScenery, {},
           {u64("placed", placements_.size())}, {flag("overlaps", true), u64("line", which + 1)});
    } else {
      emit(*observer_, object_place(vertex, index), step_name::kScenery, {},
           {u64("placed", placements_.size())}, {flag("overlaps", false)});
    }
  }
  if (on_scenery) return Outcome::kScenery;

  float qz;
  float qw;
  // The orientation is a rotation about z by the heading, as the quaternion (cos h/2, 0, 0, sin
  // h/2); qx and qy stay zero.
  maths_.sincosf(heading * 0.5f, &qz, &qw);
  if constexpr (kObserved) {
    emit(*observer_, object_place(vertex, index), step_name::kOrientation, "sincosf",
         {f32("x", heading * 0.5f)}, {f32("sin", qz), f32("cos", qw)});
  }
  // The footprint is added and the placement appended together, and only here, which keeps
  // placed_.footprints() line for line with placements_ for the report on first overlap.
  placed_.add(footprint);
  placements_.push_back(Placement{.obj_id = object.object_id,
                                  .x = px,
                                  .y = py,
                                  .z = z,
                                  .qw = qw,
                                  .qx = 0.0f,
                                  .qy = 0.0f,
                                  .qz = qz,
                                  .scale = scale,
                                  .source_cell_x = vertex.x,
                                  .source_cell_y = vertex.y,
                                  .source_obj_idx = index});
  if constexpr (kObserved) {
    emit(*observer_, object_place(vertex, index), step_name::kPlaced, {}, {},
         {u64("line", placements_.size()), u64("model", object.object_id), f32("x", px),
          f32("y", py), f32("z", z), f32("qw", qw), f32("qz", qz), f32("scale", scale)});
  }
  return Outcome::kPlaced;
}

// road test: the corner vertex (qx, qy) of the cell holding the position decides
template <bool kObserved>
bool LandblockBake<kObserved>::on_road(float px, float py) const {
  // saturating_cast keeps a quotient beyond the range of int32 at that range's bound instead of
  // overflowing it.
  const std::int32_t qx = saturating_cast<std::int32_t>(std::floor(px / kCellSize));
  const std::int32_t qy = saturating_cast<std::int32_t>(std::floor(py / kCellSize));
  // A negative cell index is never road.
  if (qx < 0 || qy < 0) return false;
  // in 64 bits: no overflow whatever the saturated indices
  const std::uint64_t e = static_cast<std::uint64_t>(qx) * 9 + static_cast<std::uint64_t>(qy);
  // An index past the terrain is never road.
  if (e >= landblock_.terrain.size()) return false;
  return (landblock_.terrain[static_cast<std::size_t>(e)] & kRoadBits) != 0;
}

template <bool kObserved>
std::vector<Placement> bake(const formats::Region& region, const formats::CellLandblock& landblock,
                            std::uint32_t landblock_key, SceneLookup scene_lookup,
                            MeshLookup mesh_lookup, std::span<const Footprint> building_footprints,
                            bool use_slope_and_bilinear, const MathsLibrary& maths,
                            BakeObserver* observer) {
  std::vector<Placement> placements;
  // Without a scene table in the region, no vertex can name a scene, so the landblock has no
  // placements.
  if (!region.scene_desc) return placements;

  const VertexHeights heights = vertex_heights(region, landblock);
  LandblockBake<kObserved> bake(landblock, landblock_key, heights, mesh_lookup, building_footprints,
                                use_slope_and_bilinear, maths, placements, observer);
  // The x of the landblock is the top byte of the key and its y the next byte: 0x12340000 gives x
  // 0x12 and y 0x34.
  const std::uint32_t landblock_x = landblock_key >> 24;
  const std::uint32_t landblock_y = (landblock_key >> 16) & 0xFF;

  for (std::size_t i = 0; i < landblock.terrain.size(); ++i) {
    Vertex vertex;
    vertex.x = static_cast<std::uint32_t>(i / 9);
    vertex.y = static_cast<std::uint32_t>(i % 9);
    const std::vector<std::uint32_t>* scene_ids = scene_ids_of(region, landblock.terrain[i]);
    // A terrain word that names no scene, or names an empty list, leaves the vertex without
    // scenery.
    if (scene_ids == nullptr || scene_ids->empty()) {
      if constexpr (kObserved) {
        emit(*observer, vertex_place(vertex), step_name::kScene, {},
             {u64("terrain", landblock.terrain[i])},
             {u64("scenes", 0), StepValue::of_text("reason", "terrain names no scene")});
      }
      continue;
    }

    // Global vertex positions overlap at landblock edges: landblock_x 2 with vertex.x 8 gives 24,
    // the same as landblock_x 3 with vertex.x 0, so both vertices draw the same scene index and
    // the same draws.
    const std::uint32_t global_x = 8 * landblock_x + vertex.x;
    const std::uint32_t global_y = 8 * landblock_y + vertex.y;

    // scene_index picks one of the terrain's scene ids from a hash of the global position.
    const std::size_t k = scene_index(scene_ids->size(), global_x, global_y);
    const std::vector<formats::ObjectDesc>* objects = scene_lookup((*scene_ids)[k]);
    if constexpr (kObserved) {
      const Values inputs{u64("terrain", landblock.terrain[i]), u64("global_x", global_x),
                          u64("global_y", global_y)};
      const StepValue hash = u64("hash", scene_hash(global_x, global_y));
      const StepValue count = u64("scenes", scene_ids->size());
      const StepValue scene = u64("scene", (*scene_ids)[k]);
      if (objects == nullptr || objects->empty()) {
        emit(*observer, vertex_place(vertex), step_name::kScene, {}, inputs,
             {hash, count, u64("index", k), scene, u64("objects", 0),
              StepValue::of_text(
                  "reason", objects == nullptr ? "scene cannot be read" : "scene has no objects")});
      } else {
        emit(*observer, vertex_place(vertex), step_name::kScene, {}, inputs,
             {hash, count, u64("index", k), scene, u64("objects", objects->size())});
      }
    }
    // A scene that cannot be read, or that has no objects, places nothing at this vertex.
    if (objects == nullptr || objects->empty()) continue;

    // The draws and the origin are filled only for vertices that reach their objects.
    vertex.draws = vertex_draws(global_x, global_y);
    vertex.origin_x = static_cast<float>(vertex.x * 24);
    vertex.origin_y = static_cast<float>(vertex.y * 24);
    if constexpr (kObserved) {
      emit(*observer, vertex_place(vertex), step_name::kVertexDraws, {},
           {u64("global_x", global_x), u64("global_y", global_y)},
           {u64("base", vertex.draws.base), u64("multiplier", vertex.draws.multiplier),
            f64("frequency", vertex.draws.frequency), f64("quadrant", vertex.draws.quadrant),
            f32("origin_x", vertex.origin_x), f32("origin_y", vertex.origin_y)});
    }
    // The index counts every object of the scene, dropped or not, so source_obj_idx is the
    // object's position in its scene and keys its own draws.
    std::uint32_t index = 0;
    for (const formats::ObjectDesc& object : *objects) {
      bake.consider(object, index, vertex);
      ++index;
    }
  }
  return placements;
}

}  // namespace

std::vector<Placement> bake_landblock_impl(const formats::Region& region,
                                           const formats::CellLandblock& landblock,
                                           std::uint32_t landblock_key, SceneLookup scene_lookup,
                                           MeshLookup mesh_lookup,
                                           std::span<const Footprint> building_footprints,
                                           bool use_slope_and_bilinear, const MathsLibrary& maths,
                                           BakeObserver* observer) {
  // A non-null observer selects the reporting instance; without one the other instance runs, in
  // which no report is compiled and the observer is never read.
  if (observer != nullptr) {
    return bake<true>(region, landblock, landblock_key, scene_lookup, mesh_lookup,
                      building_footprints, use_slope_and_bilinear, maths, observer);
  }
  return bake<false>(region, landblock, landblock_key, scene_lookup, mesh_lookup,
                     building_footprints, use_slope_and_bilinear, maths, nullptr);
}

}  // namespace ostrevane::scenery
