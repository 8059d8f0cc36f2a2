/*
 * Copies each step the bake reports into TraceStep values that own their strings. The
 * TraceRecorder is the observer: its step() checks the TraceFilter first and converts only the
 * steps that pass. ulp_distance measures two float values in ulps by mapping their raw bits onto
 * an unsigned line whose integer order follows the floats' order.
 */
#include "explain/trace.h"

#include <bit>
#include <cmath>
#include <span>

namespace ostrevane::explain {
namespace {

std::vector<TraceValue> values_of(std::span<const scenery::StepValue> values) {
  std::vector<TraceValue> out;
  out.reserve(values.size());
  for (const scenery::StepValue& value : values) {
    // Names and texts are copied into std::string, so the trace keeps them after the bake has
    // ended.
    out.push_back(TraceValue{.name = std::string(value.name),
                             .kind = value.kind,
                             .bits = value.bits,
                             .text = std::string(value.text)});
  }
  return out;
}

// The value's place on the number line as an unsigned integer: order and distance as the
// floats', both zeros the same point. `sign` is the kind's sign bit.
std::uint64_t ordered(std::uint64_t bits, std::uint64_t sign) {
  // For binary32, sign is 0x80000000. +0 and -0 both map to 0x80000000, the smallest positive
  // float (bits 1) maps to 0x80000001, and the smallest negative float (bits 0x80000001) maps to
  // 0x7FFFFFFF, so those two lie 2 apart.
  const std::uint64_t magnitude = bits & (sign - 1);
  return (bits & sign) != 0 ? sign - magnitude : sign + magnitude;
}

}  // namespace

const TraceValue* TraceStep::result(std::string_view wanted) const noexcept {
  for (const TraceValue& value : results) {
    if (value.name == wanted) return &value;
  }
  return nullptr;
}

TraceStep trace_step(const scenery::BakeStep& step) {
  return TraceStep{.place = {.building = step.place.building,
                             .vertex_x = step.place.vertex_x,
                             .vertex_y = step.place.vertex_y,
                             .object = step.place.object},
                   .name = std::string(step.name),
                   .function = std::string(step.function),
                   .inputs = values_of(step.inputs),
                   .results = values_of(step.results)};
}

bool TraceFilter::keeps(const scenery::StepPlace& place) const noexcept {
  if (!vertex && !object) return true;
  // A step without a vertex, such as a building's, is dropped whenever a vertex or an object is
  // asked for.
  if (!place.vertex_x || !place.vertex_y) return false;  // a building's step
  if (vertex && (*place.vertex_x != vertex->first || *place.vertex_y != vertex->second)) {
    return false;
  }
  // A step at the right vertex that has no object, such as the vertex's own scene or draws, is
  // kept even under an object filter.
  return !object || !place.object || *place.object == *object;
}

void TraceRecorder::step(const scenery::BakeStep& step) {
  if (filter_.keeps(step.place)) steps_.push_back(trace_step(step));
}

std::optional<std::uint64_t> ulp_distance(ValueKind kind, std::uint64_t a, std::uint64_t b) {
  std::uint64_t sign = 0;
  if (kind == ValueKind::kFloat) {
    if (std::isnan(std::bit_cast<float>(static_cast<std::uint32_t>(a))) ||
        std::isnan(std::bit_cast<float>(static_cast<std::uint32_t>(b)))) {
      return std::nullopt;
    }
    sign = std::uint64_t{1} << 31;
    // Only the low 32 bits carry a binary32 value.
    a &= 0xFFFFFFFFu;
    b &= 0xFFFFFFFFu;
  } else if (kind == ValueKind::kDouble) {
    if (std::isnan(std::bit_cast<double>(a)) || std::isnan(std::bit_cast<double>(b))) {
      return std::nullopt;
    }
    sign = std::uint64_t{1} << 63;
  } else {
    return std::nullopt;
  }
  const std::uint64_t oa = ordered(a, sign);
  const std::uint64_t ob = ordered(b, sign);
  // Taking the larger minus the smaller keeps the result from wrapping.
  return oa > ob ? oa - ob : ob - oa;
}

}  // namespace ostrevane::explain
