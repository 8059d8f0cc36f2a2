// A bake's trace: the steps its observer reported, held as values that outlive the bake and that
// a trace read back from its JSON lines compares equal to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scenery/bake_observer.h"

namespace ostrevane::explain {

using ValueKind = scenery::StepValue::Kind;

struct TraceValue {
  std::string name;
  ValueKind kind = ValueKind::kUnsigned;
  std::uint64_t bits = 0;  // as scenery::StepValue holds them
  std::string text;        // kText only

  friend bool operator==(const TraceValue&, const TraceValue&) = default;
};

struct TracePlace {
  std::optional<std::uint32_t> building;
  std::optional<std::uint32_t> vertex_x;
  std::optional<std::uint32_t> vertex_y;
  std::optional<std::uint32_t> object;

  friend bool operator==(const TracePlace&, const TracePlace&) = default;
};

struct TraceStep {
  TracePlace place;
  std::string name;
  std::string function;  // empty when the step calls no maths function
  std::vector<TraceValue> inputs;
  std::vector<TraceValue> results;

  // The result named `name`, or null.
  const TraceValue* result(std::string_view wanted) const noexcept;

  friend bool operator==(const TraceStep&, const TraceStep&) = default;
};

TraceStep trace_step(const scenery::BakeStep& step);

// Which steps a trace keeps: those of one vertex, of one object index (at every vertex, or at
// the one vertex), or all. A trace narrowed to vertices or objects leaves the buildings out; a
// vertex's own steps (its scene and draws) stay with its objects.
struct TraceFilter {
  std::optional<std::pair<std::uint32_t, std::uint32_t>> vertex;
  std::optional<std::uint32_t> object;

  bool keeps(const scenery::StepPlace& place) const noexcept;
};

// The observer that records a trace.
class TraceRecorder final : public scenery::BakeObserver {
 public:
  explicit TraceRecorder(TraceFilter filter = {}) : filter_(filter) {}
  void step(const scenery::BakeStep& step) override;
  const std::vector<TraceStep>& steps() const noexcept { return steps_; }
  std::vector<TraceStep> take() && { return std::move(steps_); }

 private:
  TraceFilter filter_;
  std::vector<TraceStep> steps_;
};

// The distance between two floats of the kind (kFloat: binary32, kDouble: binary64) in units in
// the last place: how many steps from one representable value to the next lead from a to b; 0
// for equal values and for +0 against -0. Nothing when either is a NaN or the kind is no float.
std::optional<std::uint64_t> ulp_distance(ValueKind kind, std::uint64_t a, std::uint64_t b);

}  // namespace ostrevane::explain
