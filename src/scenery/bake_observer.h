// What the bake can tell while it works: every step it takes for a building footprint, a terrain
// vertex and each object of the vertex's scene, with the values the step read and those it
// computed, bit for bit. The bake calls an observer only when one is given; without one it
// computes exactly what it computes with one, in an instance of its code compiled without the
// observer's calls, so that no one listening costs nothing.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace ostrevane::scenery {

// One value a step read or computed, named. Floats are held as their bits.
struct StepValue {
  enum class Kind : std::uint8_t { kUnsigned, kBool, kFloat, kDouble, kText };

  std::string_view name;
  Kind kind = Kind::kUnsigned;
  std::uint64_t bits = 0;  // the unsigned value, 0 or 1, or the float's or double's bits
  std::string_view text;   // kText only

  static constexpr StepValue of_unsigned(std::string_view name, std::uint64_t value) noexcept {
    return {name, Kind::kUnsigned, value, {}};
  }
  static constexpr StepValue of_bool(std::string_view name, bool value) noexcept {
    return {name, Kind::kBool, value ? 1u : 0u, {}};
  }
  static constexpr StepValue of_float(std::string_view name, float value) noexcept {
    return {name, Kind::kFloat, std::bit_cast<std::uint32_t>(value), {}};
  }
  static constexpr StepValue of_double(std::string_view name, double value) noexcept {
    return {name, Kind::kDouble, std::bit_cast<std::uint64_t>(value), {}};
  }
  static constexpr StepValue of_text(std::string_view name, std::string_view value) noexcept {
    return {name, Kind::kText, 0, value};
  }
};

// Where a step belongs: a building of the landblock, or a terrain vertex (landblock-local
// indices 0..8) and, for the steps of one object, its index in the vertex's scene.
struct StepPlace {
  std::optional<std::uint32_t> building;
  std::optional<std::uint32_t> vertex_x;
  std::optional<std::uint32_t> vertex_y;
  std::optional<std::uint32_t> object;
};

// One step. `function` names the maths function the step called ("atan2f", "sincosf", "atanf",
// "pow"), empty for a step that calls none; `inputs` are then its arguments. Every view is valid
// only during the call that hands the step over.
struct BakeStep {
  StepPlace place;
  std::string_view name;
  std::string_view function;
  std::span<const StepValue> inputs;
  std::span<const StepValue> results;
};

// Receives the steps in the order the bake takes them.
class BakeObserver {
 public:
  virtual ~BakeObserver() = default;
  virtual void step(const BakeStep& step) = 0;
};

// Names of the steps, as traces spell them.
namespace step_name {
inline constexpr std::string_view kBuildingHeading = "building heading";
inline constexpr std::string_view kBuildingTurn = "building turn";
inline constexpr std::string_view kBuildingFootprint = "building footprint";
inline constexpr std::string_view kScene = "scene";
inline constexpr std::string_view kVertexDraws = "vertex draws";
inline constexpr std::string_view kFrequency = "frequency";
inline constexpr std::string_view kSkipFlag = "skip flag";
inline constexpr std::string_view kOffset = "offset";
inline constexpr std::string_view kQuadrant = "quadrant";
inline constexpr std::string_view kPosition = "position";
inline constexpr std::string_view kRoad = "road";
inline constexpr std::string_view kSlope = "slope";
inline constexpr std::string_view kSlopeTest = "slope test";
inline constexpr std::string_view kHeight = "height";
inline constexpr std::string_view kHeading = "heading";
inline constexpr std::string_view kScaleDraw = "scale draw";
inline constexpr std::string_view kScale = "scale";
inline constexpr std::string_view kModel = "model";
inline constexpr std::string_view kTurn = "turn";
inline constexpr std::string_view kFootprint = "footprint";
inline constexpr std::string_view kBuildings = "buildings";
inline constexpr std::string_view kScenery = "scenery";
inline constexpr std::string_view kOrientation = "orientation";
inline constexpr std::string_view kPlaced = "placed";
inline constexpr std::string_view kSkipped = "skipped";
}  // namespace step_name

}  // namespace ostrevane::scenery
