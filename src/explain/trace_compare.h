// Two traces of the same landblock compared step by step: the first step where they part, what
// differs in it, what it points to as the cause, and what followed for the object it belongs to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "explain/trace.h"

namespace ostrevane::explain {

// One value of the parting step on both sides; a side that lacks it holds nothing. `ulps` is the
// distance of two floats of the same kind (trace.h), nothing otherwise.
struct ValueDifference {
  std::string name;
  std::optional<TraceValue> a;
  std::optional<TraceValue> b;
  std::optional<std::uint64_t> ulps;
};

enum class PartingKind {
  kTraceEnds,      // one trace has no step where the other goes on
  kStepDiffers,    // the steps are not the same step: another name, place or function
  kInputsDiffer,   // the same step read different values: the cause lies before it
  kResultsDiffer,  // the same step read the same values and computed different ones
};

// What became of the parting step's object on one side: its "placed" or "skipped" step, or
// nothing when the trace ends before it (or the step belongs to no object).
struct Parting {
  std::size_t step = 0;  // index of the parting step in both traces; those before agree
  PartingKind kind = PartingKind::kResultsDiffer;
  std::optional<TraceStep> a;  // the step on each side, nothing where the trace ended
  std::optional<TraceStep> b;
  std::vector<ValueDifference> inputs;   // the inputs that differ
  std::vector<ValueDifference> results;  // the results that differ
  // The step before at the same place on each side (equal on both), when the inputs differ.
  std::optional<TraceStep> step_before;
  std::optional<TraceStep> outcome_a;
  std::optional<TraceStep> outcome_b;
  std::vector<ValueDifference> placement;  // the outcome's values that differ, both placed
};

struct TraceComparison {
  std::size_t steps_a = 0;
  std::size_t steps_b = 0;
  std::size_t placed_a = 0;  // "placed" steps
  std::size_t placed_b = 0;
  std::optional<Parting> parting;  // nothing: the traces are the same step for step

  bool identical() const noexcept { return !parting; }
};

TraceComparison compare_traces(const std::vector<TraceStep>& a, const std::vector<TraceStep>& b);

// A sentence naming the cause the parting points to.
std::string parting_cause(const Parting& parting);

// What followed for the object: "placed in A only", "moved, turned", "placed alike", ….
std::string parting_consequence(const Parting& parting);

// The report for a person, and as one JSON document (trace_compare_json.cpp).
std::string comparison_text(const TraceComparison& comparison);
std::string comparison_json(const TraceComparison& comparison);

}  // namespace ostrevane::explain
